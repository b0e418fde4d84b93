/*
 * Feeds harmless and hostile strings to a fresh CDisplayMarkup and compares the whole resulting
 * markup, so a stray bracket or a half-written tag fails the test too.
 */
#include "CDisplayMarkup.h"

#include <gtest/gtest.h>

#include <string>

TEST(CDisplayMarkupTest, TextIsEscapedSoPeersCannotInjectTags) {
  CDisplayMarkup markup;
  markup.AppendText("a<i /dev/zero>&b");
  EXPECT_EQ(markup.Str(), "a&lt;i /dev/zero&gt;&amp;b");
}

TEST(CDisplayMarkupTest, FaceNamesThatCouldBreakTheTagAreDropped) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // An empty expectation means that the tag is dropped whole, not shortened or repaired. The last
  // two rows sit on both sides of the limit: 8 + 118 + 1 is 127, one more is 128.
  const Case cases[] = {
      {"12.png", "<i face/12.png>"},
      {"微笑.png", "<i face/微笑.png>"},
      {"", "<i face/>"},
      {"1.png><a http://x>y</a", ""},
      {"a b.png", ""},
      {"a\nb.png", ""},
      {std::string(118, 'x'), "<i face/" + std::string(118, 'x') + ">"},  // 127 characters
      {std::string(119, 'x'), ""},
  };
  for (const Case& c : cases) {
    CDisplayMarkup markup;
    markup.AppendFace(c.name);
    EXPECT_EQ(markup.Str(), c.expected) << c.name;
  }
}

TEST(CDisplayMarkupTest, LinkWithUnsafeTargetFallsBackToText) {
  CDisplayMarkup safe;
  // The & in the target stays as it is, while the < in the shown text is escaped.
  safe.AppendLink("http://x/?a=1&b=2", "go<");
  EXPECT_EQ(safe.Str(), "<a http://x/?a=1&b=2>go&lt;</a>");

  CDisplayMarkup unsafe;
  unsafe.AppendLink("http://x/><i /dev/zero", "go");
  EXPECT_EQ(unsafe.Str(), "go");
}

TEST(CDisplayMarkupTest, VerbatimTextKeepsAmpersandsButRefusesBrackets) {
  CDisplayMarkup markup;
  markup.AppendVerbatim("http://v/1.mp3?a=1&b=2");
  // Refused as a whole, so the result still equals the first address alone.
  markup.AppendVerbatim("http://v/<b>.mp3");
  EXPECT_EQ(markup.Str(), "http://v/1.mp3?a=1&b=2");
}

TEST(CDisplayMarkupTest, ColouredTextIsEscaped) {
  CDisplayMarkup markup;
  markup.AppendColoured("#FF0000", "<b>Notice ");
  EXPECT_EQ(markup.Str(), "<c #FF0000>&lt;b&gt;Notice </c>");
}
