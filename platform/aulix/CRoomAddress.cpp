/*
 * Extracts host and port from the first entry of an address list, rejecting malformed ports.
 */
#include "CRoomAddress.h"

#include <charconv>

std::optional<CRoomAddress> CRoomAddress::Parse(std::string_view addresses) {
  std::string_view entry = addresses.substr(0, addresses.find('|'));
  entry = entry.substr(0, entry.find('/'));
  // The last colon separates the port, because an IPv6 host contains colons itself.
  size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos || colon == 0)
    return std::nullopt;
  std::string_view portText = entry.substr(colon + 1);
  int port = 0;
  // The whole text must be digits: "80x" stops early and fails, "99999" parses but exceeds the
  // range.
  auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
    return std::nullopt;
  std::string_view host = entry.substr(0, colon);
  // "[::1]:port" names an IPv6 host.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return CRoomAddress{std::string(host), port};
}
