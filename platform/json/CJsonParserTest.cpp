/*
 * Checks the nesting limit of CJsonParser from both sides: text beyond it comes back discarded,
 * and text at the limit parses and can be copied. Brackets inside strings must not count, and
 * comments are accepted only on request.
 */
#include "CJsonParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested(2) gives "[[]]".
std::string Nested(size_t levels, char open = '[', char close = ']') {
  return std::string(levels, open) + std::string(levels, close);
}

}  // namespace

TEST(CJsonParserTest, NestingBeyondTheLimitIsRefusedWithoutRecursion) {
  EXPECT_TRUE(CJsonParser::Parse(Nested(200000)).is_discarded());
  std::string objects;
  for (int i = 0; i < 200000; ++i)
    objects += "{\"a\":";
  objects += "1" + std::string(200000, '}');
  EXPECT_TRUE(CJsonParser::Parse(objects).is_discarded());
  // One level past the limit, 101, is the smallest nesting refused.
  EXPECT_TRUE(CJsonParser::Parse(Nested(CJsonParser::kMaxDepth + 1)).is_discarded());
}

TEST(CJsonParserTest, ValuesWithinTheLimitParseAsBefore) {
  auto deepest = CJsonParser::Parse(Nested(CJsonParser::kMaxDepth));
  ASSERT_FALSE(deepest.is_discarded());
  nlohmann::json copy = deepest;  // copying recurses; at the limit it is harmless
  EXPECT_EQ(copy, deepest);
  // Brackets inside strings, escaped quotes included, are text.
  std::string text = "{\"s\":\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"}";
  auto parsed = CJsonParser::Parse(text);
  ASSERT_TRUE(parsed.is_object());
  // 500 + 1 + 500 characters, as the escaped quote is one. Were it taken for the string's end, the
  // 500 braces after it would exceed the limit.
  EXPECT_EQ(parsed["s"].get<std::string>().size(), 1001u);
  EXPECT_TRUE(CJsonParser::Parse("{\"a\":").is_discarded());
  EXPECT_TRUE(CJsonParser::Parse("// note\n{\"a\":1}").is_discarded());
  EXPECT_EQ(CJsonParser::Parse("// note\n{\"a\":1}", true)["a"], 1);
}
