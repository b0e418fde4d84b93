#pragma once
#include <cstdint>
#include <string>

// One document server: announced by the engine (event 38), measured by the client and
// handed back with CClassRoom::SetDocServers. Equal when host and port are equal.
struct DocServerRecord {
  static constexpr std::int32_t kNoAnswer = 1000000;

  std::string host;
  std::uint16_t port = 0;
  std::int32_t rate = 0;  // measured milliseconds, lower is better; kNoAnswer when silent
};
