/*
 * Takes launch strings apart and converts the text forms found in them. The functions share no
 * mutable state and can be called in any order. DecodeClassId chains the private helpers: it
 * strips an outer frame, passes the rest through DecodeBase64, strips an inner frame and gives
 * what is left to ScanHex. A class value that breaks the format ends as an empty string, not as an
 * exception.
 */
#include "WebParams.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr std::size_t kPlainIdLength = 16;
// The Base64 part is four characters shorter than the value and must be a multiple of 4 long, so
// the longest value that can decode has 256 characters.
constexpr std::size_t kMaxEncodedLength = 259;
// The inner frame takes 4 + 6 characters; with fewer, the size subtraction in DecodeClassId would
// wrap around.
constexpr std::size_t kMinDecodedLength = 10;

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// Strict RFC 4648: length a multiple of 4, "=" only as the last one or two characters.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int padding = 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      // The third character may be "=" only if the fourth is too. "QQ==" gives the group 1040 <<
      // 12, whose top byte is 65, "A"; "QQ=A" is refused.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++padding;
        group <<= 6;
        continue;
      }
      int digit = Base64Digit(c);
      if (digit < 0 || padding > 0)
        return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(digit);
    }
    out += static_cast<char>(group >> 16);
    if (padding < 2)
      out += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1)
      out += static_cast<char>(group & 0xFF);
  }
  return out;
}

// As the C "%x" conversion reads a number, stored into a 32-bit int.
std::int32_t ScanHex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigitValue(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i) {
    // Tested before the shift, which would push the top four bits out. The loop goes on so that
    // the remaining digits are still consumed.
    if (value > (UINT64_MAX >> 4))
      overflow = true;
    value = (value << 4) | static_cast<std::uint64_t>(HexDigitValue(text[i]));
  }
  if (overflow)
    value = UINT64_MAX;
  else if (negative)
    value = 0 - value;
  // Only the low 32 bits count: "fffffff0" becomes -16, and an overflowed value becomes -1
  // whatever its sign.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string MakeLaunchString(const std::vector<std::string>& arguments) {
  std::string launch;
  for (const std::string& argument : arguments) {
    // Compares addresses, not contents, so an argument equal to the first one still gets its
    // blank.
    if (&argument != &arguments.front())
      launch += ' ';
    launch += argument;
  }
  launch.erase(std::remove(launch.begin(), launch.end(), '"'), launch.end());
  return launch;
}

std::string GetWebParam(std::string_view text, std::string_view key) {
  std::size_t start = text.find(key);
  if (start == std::string_view::npos)
    return {};
  start += key.size();
  std::size_t end = text.find('&', start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::vector<std::string> SplitFields(std::string_view text, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // After a trailing separator `start` equals the text's length, which substr accepts, so "a|"
  // ends with an empty field.
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
    fields.emplace_back(text.substr(start, at - start));
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Decodes in one pass: the "%" that "%25" yields is not looked at again, so "%2541" becomes
    // "%41".
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string DecodeClassId(std::string_view value) {
  if (value.size() < kPlainIdLength)
    return std::string(value);
  if (value.size() > kMaxEncodedLength)
    return {};
  std::optional<std::string> decoded = DecodeBase64(value.substr(1, value.size() - 4));
  if (!decoded || decoded->size() < kMinDecodedLength)
    return {};
  std::string_view inner(*decoded);
  std::int32_t number = ScanHex(inner.substr(4, inner.size() - 10));
  // The shift keeps the sign: 0x30390 gives 12345 and -16 gives -1.
  return std::to_string(number >> 4);
}
