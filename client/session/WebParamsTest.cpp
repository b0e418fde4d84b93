/*
 * Checks the launch string helpers against literal inputs and exact outputs, without a fixture or
 * shared state. The table-driven tests stream the input into the failure message, which tells the
 * rows apart.
 */
#include "WebParams.h"

#include <gtest/gtest.h>

namespace {

TEST(WebParamsTest, ValuesAreFoundByLiteralSubstring) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // The fourth row has "?p=" where the key asks for "&p=", so nothing is found; the last row shows
  // that the first of two equal keys wins.
  for (Case c : {Case{"LoginTy=1&ClassID=123&p=a|b", "ClassID=", "123"}, Case{"xClassID=5&p=a", "ClassID=", "5"},
                 Case{"ClassID=5&p=a|b", "&p=", "a|b"}, Case{"ClassID=5?p=a|b", "&p=", ""},
                 Case{"lumora://open?LoginTy=0&ClassID=7", "LoginTy=", "0"}, Case{"ClassID=&p=", "ClassID=", ""},
                 Case{"a=1&a=2", "a=", "1"}}) {
    EXPECT_EQ(GetWebParam(c.text, c.key), c.value) << c.text << " " << c.key;
  }
}

TEST(WebParamsTest, LaunchStringJoinsArgumentsWithoutQuotes) {
  EXPECT_EQ(MakeLaunchString({}), "");
  EXPECT_EQ(MakeLaunchString({"\"LoginTy=0&ClassID=5&p=a|b|c|d|e\""}), "LoginTy=0&ClassID=5&p=a|b|c|d|e");
  // The empty argument still gets its separator, hence two blanks in a row.
  EXPECT_EQ(MakeLaunchString({"a\"b", "", "c d"}), "ab  c d");
}

TEST(WebParamsTest, FieldsKeepEmptyOnes) {
  EXPECT_EQ(SplitFields("", '|'), std::vector<std::string>{""});
  EXPECT_EQ(SplitFields("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(WebParamsTest, PercentDecodingAndUrlEncoding) {
  EXPECT_EQ(PercentDecode("%E5%BC%A0"), "\xE5\xBC\xA0");
  // Only "%2b" is a full escape here; "%zz" and the cut-off "%4" come through unchanged.
  EXPECT_EQ(PercentDecode("a+b%2b%zz%4"), "a+b+%zz%4");
  EXPECT_EQ(UrlEncode("aZ9-_.~ /&\xE5"), "aZ9-_.~+%2F%26%E5");
}

TEST(WebParamsTest, ClassIdDecoding) {
  struct Case {
    std::string value;
    const char* id;
  };
  // The third value has 15 characters, one below the encoded form. In the last row 252 "A"s decode
  // to 189 zero bytes, where the number scan stops at once and yields 0.
  for (const Case& c : {Case{"123", "123"}, Case{"", ""}, Case{"123456789012345", "123456789012345"},
                        Case{"XYWJjZDMwMzkwdXZ3eHl6123", "12345"},  // "abcd" "30390" "uvwxyz"
                        Case{"XYWJjZGZmZmZmZmYwdXZ3eHl6123", "-1"},  // fffffff0 as a signed 32-bit value
                        Case{"XYWJjZHV2d3h5eg==123", "0"},           // nothing between the framing
                        Case{"XYWJjZGVmZ2hp123", ""},                // 9 characters once decoded
                        Case{"X!WJjZDMwMzkwdXZ3eHl6123", ""},        // not Base64
                        Case{"XYWJjZDMwMzkwdXZ3eHl612", ""},         // not a multiple of 4
                        Case{"XYW=jZDMwMzkwdXZ3eHl6123", ""},        // padding inside
                        Case{"X" + std::string(256, 'A') + "123", ""},  // 260 characters
                        Case{"X" + std::string(252, 'A') + "123", "0"}}) {  // 256 characters
    EXPECT_EQ(DecodeClassId(c.value), c.id) << c.value;
  }
}

}  // namespace
