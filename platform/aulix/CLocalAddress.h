#pragma once
// This machine's address as a diagnostic shows it: the first non-loopback IPv4 address of
// an interface that is up, else the first such IPv6 address; empty when there is none.
#include <string>

class CLocalAddress {
public:
  static std::string First();
};
