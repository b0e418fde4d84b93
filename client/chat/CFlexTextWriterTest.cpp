/*
 * Checks CFlexTextWriter by comparing whole strings, so one stray or missing character in the wire
 * message fails a case. The envelope is spelled out again here instead of being shared with the
 * writer, which means a change to the writer's opening or closing text has to be made in both
 * places. Img builds elements in the double-quoted form that MakeFaceImgTag produces.
 */
#include "CFlexTextWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kBase = "http://pics.test/chat/";
const std::string kOpening =
    "<TextFlow whiteSpaceCollapse=\"preserve\" version=\"3.0.0\" "
    "xmlns=\"http://ns.adobe.com/textLayout/2008\"><p>";
const std::string kClosing = "</p></TextFlow>";

std::string Img(const std::string& base, const std::string& name) {
  return "<img source=\"" + base + name + "\"></img>";
}

}  // namespace

TEST(CFlexTextWriterTest, EscapeSpanEscapesAllFiveCharactersOnce) {
  EXPECT_EQ(CFlexTextWriter::EscapeSpan(""), "");
  EXPECT_EQ(CFlexTextWriter::EscapeSpan("&"), "<span>&amp;</span>");
  // The trailing "&amp;" comes out as "&amp;amp;": input is taken as typed text, so text that
  // already looks escaped is escaped again and is shown as it was typed.
  EXPECT_EQ(CFlexTextWriter::EscapeSpan("a<b>\"c'&amp;"), "<span>a&lt;b&gt;&quot;c&apos;&amp;amp;</span>");
}

TEST(CFlexTextWriterTest, MakeFaceImgTagTakesTheFileNameAfterEitherSeparator) {
  const CFlexTextWriter writer(kBase);
  EXPECT_EQ(writer.MakeFaceImgTag(L"face\\3.png"), L"<img source=\"http://pics.test/chat/3.png\"></img>");
  EXPECT_EQ(writer.MakeFaceImgTag(L"/opt/lumora/DlgRes/face/3.png"), L"<img source=\"http://pics.test/chat/3.png\"></img>");
  EXPECT_EQ(writer.MakeFaceImgTag(L"3.png"), L"<img source=\"http://pics.test/chat/3.png\"></img>");
}

TEST(CFlexTextWriterTest, MakeFlexTextSplitsTextAroundPictureElements) {
  struct Case {
    std::string text;
    std::string body;
  };
  const Case cases[] = {
      {"", ""},
      {"&", "<span>&amp;</span>"},
      {"a<b" + Img(kBase, "3.png") + "ok", "<span>a&lt;b</span>" + Img(kBase, "3.png") + "<span>ok</span>"},
      {Img(kBase, "1.png") + Img(kBase, "2.png"), Img(kBase, "1.png") + Img(kBase, "2.png")},
      {"<img source='" + kBase + "1.png?v=2'/>", "<img source='" + kBase + "1.png?v=2'/>"},
      // Outside the base address, or a name over 20 characters: sent as visible text.
      {Img("http://other.test/", "1.png"), CFlexTextWriter::EscapeSpan(Img("http://other.test/", "1.png"))},
      {Img(kBase, std::string(21, 'n') + ".png"), CFlexTextWriter::EscapeSpan(Img(kBase, std::string(21, 'n') + ".png"))},
      {Img(kBase, std::string(20, 'n') + ".png"), Img(kBase, std::string(20, 'n') + ".png")},
      // A name or quote that would smuggle markup into the wire message is no picture.
      {"<img source=\"" + kBase + "\"/><a>x</a>.png\"/>",
       CFlexTextWriter::EscapeSpan("<img source=\"" + kBase + "\"/><a>x</a>.png\"/>")},
      {"<img source=\"" + kBase + "1.png'/>", CFlexTextWriter::EscapeSpan("<img source=\"" + kBase + "1.png'/>")},
      // An unfinished candidate does not hide a real picture right after it.
      {"<img source=" + Img(kBase, "1.png"), "<span>&lt;img source=</span>" + Img(kBase, "1.png")},
  };
  const CFlexTextWriter writer(kBase);
  for (const Case& c : cases)
    EXPECT_EQ(writer.MakeFlexText(c.text), kOpening + c.body + kClosing) << c.text;
}

TEST(CFlexTextWriterTest, BaseAddressMatchesLiterally) {
  // The plus, dots and parentheses are regex metacharacters, so this base only matches itself if
  // the writer escapes it.
  const std::string base = "http://a+b.test/c(1)/";
  const CFlexTextWriter writer(base);
  EXPECT_EQ(writer.MakeFlexText(Img(base, "1.png")), kOpening + Img(base, "1.png") + kClosing);
  // Read as a pattern, "a+b" would accept "aab" and "c(1)" would accept "c1", so an unescaped base
  // would let this address through as a picture.
  const std::string lookalike = Img("http://aab.test/c1/", "1.png");
  EXPECT_EQ(writer.MakeFlexText(lookalike), kOpening + CFlexTextWriter::EscapeSpan(lookalike) + kClosing);
}

TEST(CFlexTextWriterTest, LongHostileTextIsHandledWithoutBlowingUp) {
  const CFlexTextWriter writer(kBase);
  std::string text;
  // Each piece starts like a picture and offers several places to split the name at ".png", but no
  // closing quote ever follows. Every candidate therefore fails, and the whole text must come back
  // as one span.
  while (text.size() < 1'000'000)
    text += "<img source=\"" + kBase + ".png.png.png.png.png";
  const std::string message = writer.MakeFlexText(text);
  EXPECT_EQ(message, kOpening + CFlexTextWriter::EscapeSpan(text) + kClosing);
}
