/*
 * Walks the system's interface list once, keeping the first address of each family as text, and
 * picks between them at the end.
 */
#include "CLocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

std::string Text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  // Any family other than AF_INET is read as IPv6, so callers must pass only these two.
  const void* raw = address->sa_family == AF_INET
                        ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return inet_ntop(address->sa_family, raw, text, sizeof text) ? text : "";
}

}  // namespace

std::string CLocalAddress::First() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return {};
  std::string v4, v6;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An entry can lack an address, so the null test comes before the family is read.
    if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
      continue;
    if (entry->ifa_addr->sa_family == AF_INET && v4.empty())
      v4 = Text(entry->ifa_addr);
    else if (entry->ifa_addr->sa_family == AF_INET6 && v6.empty())
      v6 = Text(entry->ifa_addr);
  }
  freeifaddrs(list);
  return v4.empty() ? v6 : v4;
}
