/*
 * Converts text one code point at a time, with DecodeOne reading UTF-8 and EncodeOne writing it.
 * Both put U+FFFD in place of what they cannot represent, so neither conversion fails or stops
 * early.
 */
#include "TextConv.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing `i`; rejects overlongs, surrogates and
// values past U+10FFFF.
char32_t DecodeOne(std::string_view s, size_t& i) {
  // Needs i < s.size(), which Utf8ToWide's loop ensures. One byte is consumed whatever follows, so
  // that loop ends.
  unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80)
    return lead;
  int extra;
  char32_t cp;
  // The smallest value that needs this sequence length; anything below it is an overlong form.
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call decodes it afresh: E6 41 gives U+FFFD,
    // then 'A'.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
      return kReplacement;
    // Each continuation byte adds six bits: E6 97 A5 goes 0x6, 0x197, 0x65E5.
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  return cp;
}

void EncodeOne(char32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  // An upper bound, since each code point takes at least one byte.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size())
    out += static_cast<wchar_t>(DecodeOne(text, i));
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text)
    EncodeOne(static_cast<char32_t>(c), out);
  return out;
}
