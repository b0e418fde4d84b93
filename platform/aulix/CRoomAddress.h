#pragma once
// The room service addresses "host:port/proxy|host:port/media|host:port/docsvr"; the
// engine speaks to the first (proxy) entry.
#include <optional>
#include <string>
#include <string_view>

struct CRoomAddress {
  std::string host;
  int port = 0;

  // Null when the first entry has no host or no port in 1..65535.
  static std::optional<CRoomAddress> Parse(std::string_view addresses);
};
