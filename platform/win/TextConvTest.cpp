/*
 * Checks both conversions against fixed byte sequences, including malformed ones, and checks that
 * valid text survives the round trip.
 */
#include "TextConv.h"

#include <gtest/gtest.h>

namespace {

struct ConvCase {
  const char* utf8;
  std::wstring wide;
};

TEST(TextConv, DecodesUtf8OneCodePointPerWideChar) {
  // Each malformed sequence here yields a single U+FFFD: the overlong and the surrogate are read
  // to their end before being refused.
  const ConvCase cases[] = {
      {"", L""},
      {"abc", L"abc"},
      {"\xE6\x97\xA5\xE5\xBF\x97", L"\u65E5\u5FD7"},  // 日志
      {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"a\xFF" "b", L"a\uFFFDb"},                  // invalid lead byte
      {"\xE6\x97", L"\uFFFD"},                      // truncated sequence
      {"\xC0\xAF", L"\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", L"\uFFFD"},                  // surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(TextConv, RoundTripsValidText) {
  std::string text = "\xE5\xAE\x8B\xE4\xBD\x93 Lumora \xF0\x9F\x98\x80";
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
}

TEST(TextConv, EncodesInvalidCodePointsAsReplacement) {
  std::wstring bad(1, static_cast<wchar_t>(0xD800));
  EXPECT_EQ(WideToUtf8(bad), "\xEF\xBF\xBD");
}

}  // namespace
