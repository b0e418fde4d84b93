/*
 * Copies the address byte by byte, passing permitted characters and existing escapes through and
 * encoding the rest, so escaping a result again changes nothing.
 */
#include "EscapeMediaUrl.h"

#include <cctype>
#include <cstring>

namespace {

bool AllowedInUrl(unsigned char byte) {
  return byte < 0x80 && (std::isalnum(byte) || std::strchr("-._~:/?#[]@!$&'()*+,;=", byte) != nullptr);
}

// Needs both digits inside the string: a trailing "%4" is no escape and becomes "%254".
bool IsEscapeAt(std::string_view url, size_t at) {
  return url[at] == '%' && at + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[at + 1])) &&
         std::isxdigit(static_cast<unsigned char>(url[at + 2]));
}

}  // namespace

std::string EscapeMediaUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (size_t at = 0; at < url.size(); ++at) {
    const auto byte = static_cast<unsigned char>(url[at]);
    if (AllowedInUrl(byte) || IsEscapeAt(url, at)) {
      escaped += url[at];
    } else {
      escaped += '%';
      // High half first: byte 0xC3 becomes "%C3".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}
