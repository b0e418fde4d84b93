/*
 * Checks the chat message conversions in both directions against exact markup. Tables of incoming
 * messages cover escaping, pictures, voice clips, links and the length cut; unreadable messages
 * must give empty output and, unless the message is empty, an error line in the log. The last
 * tests build picture tags and an outgoing message, which is read back through the incoming
 * conversion. Picture addresses and log text come from the settings ChatTestEnvironment makes
 * before the tests.
 */
#include "PubUtils.h"

#include "ChatTestEnvironment.h"
#include "TextConv.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using chattest::kPictureBase;
using chattest::LogTail;
using testsupport::TextPattern;

namespace {

std::string Flow(const std::string& paragraph) { return "<TextFlow><p>" + paragraph + "</p></TextFlow>"; }

struct Incoming {
  std::string message;
  std::wstring markup;
  int seconds;
};

}  // namespace

TEST(PubUtilsTest, IncomingMessagesBecomeEscapedDisplayMarkup) {
  // A duration is read as leading decimal digits, so "0x10" gives 0, and 99999999999 is held at
  // INT_MAX. A picture address needs a slash, so "12.png" alone shows nothing. Only the first
  // paragraph is shown.
  const Incoming cases[] = {
      {Flow("<span>&lt;b&gt;hi &amp; bye</span>"), L"&lt;b&gt;hi &amp; bye", 0},
      {Flow("<span>&#60;i /dev/zero&#62;</span>"), L"&lt;i /dev/zero&gt;", 0},
      {Flow("<span>你好</span><span><![CDATA[<x>]]></span><span/>"), L"你好&lt;x&gt;", 0},
      {Flow("<span>  two  blanks </span>"), L"  two  blanks ", 0},
      {Flow("<img source=\"http://x/face/12.png?v=3\"/><image source=\"http://x/a?b=/7.png\"/>"),
       L"<i face/12.png><i face/7.png>", 0},
      {Flow("<img source=\"12.png\"/><img/><img source=\"http://x/1.png&gt;&lt;a http://e&gt;\"/>"), L"", 0},
      {Flow("<mp3 source=\"http://v.test/1.mp3?a=1&amp;b=2\" duration=\"7\"/>"), L"http://v.test/1.mp3?a=1&b=2", 7},
      {Flow("<mp3 source=\"http://v.test/1.mp3\"/>"), L"http://v.test/1.mp3", 0},
      {Flow("<mp3 duration=\"0x10\"/>"), L"", 0},
      {Flow("<mp3 duration=\"99999999999\"/>"), L"", INT_MAX},
      {Flow("<a>http://e.test/?q=1</a>"), L"<a http://e.test/?q=1>http://e.test/?q=1</a>", 0},
      {Flow("<a href=\"ignored\"><span>http://e.test/</span></a>"), L"<a http://e.test/>http://e.test/</a>", 0},
      {Flow("<a>go &lt;i x&gt;</a><a/>"), L"go &lt;i x&gt;", 0},
      {Flow("bare<font>x</font><span>a</span>"), L"a", 0},
      {"<TextFlow><p><span>1</span></p><p><span>2</span></p></TextFlow>", L"1", 0},
      {"prefix <b>junk<TextFlow>\n  <p><span>a</span></p>\n</TextFlow>", L"a", 0},
      {"<TextFlow xmlns=\"http://ns.adobe.com/textLayout/2008\"><p><span>&a;</span></p></TextFlow>", L"&amp;a;", 0},
  };
  for (const Incoming& c : cases) {
    // Starts at -1, which no case expects, so a conversion that leaves it unset fails.
    int seconds = -1;
    EXPECT_EQ(PubUtils::GetContentByFlexText(c.message, seconds), c.markup) << c.message;
    EXPECT_EQ(seconds, c.seconds) << c.message;
  }
}

TEST(PubUtilsTest, ALongMessageShowsItsBeginningCutWithAnEllipsisNeverInsideACharacter) {
  const size_t max = PubUtils::kMaxShownCharacters;
  auto as = [](size_t n, const std::string& c) {
    std::string s;
    for (size_t k = 0; k < n; ++k)
      s += c;
    return s;
  };
  auto was = [](size_t n, wchar_t c) { return std::wstring(n, c); };
  // The limit counts characters, not bytes, and exactly 1000 pass without an ellipsis. After 999
  // letters one Chinese character still fits and the next is replaced by the ellipsis. In the last
  // case 600 letters leave room for 400 more: the picture between them uses none of it, and the
  // picture after the cut is dropped.
  const Incoming cases[] = {
      {Flow("<span>" + as(max, "a") + "</span>"), was(max, L'a'), 0},
      {Flow("<span>" + as(max, "你") + "</span>"), was(max, L'你'), 0},
      {Flow("<span>" + as(1000000, "a") + "</span>"), was(max, L'a') + L"…", 0},
      {Flow("<span>" + as(max - 1, "a") + "你好</span>"), was(max - 1, L'a') + L"你…", 0},
      {Flow("<span>" + as(600, "a") + "</span><img source=\"http://x/1.png\"/><span>" + as(600, "b") +
            "</span><img source=\"http://x/2.png\"/>"),
       was(600, L'a') + L"<i face/1.png>" + was(max - 600, L'b') + L"…", 0},
  };
  for (const Incoming& c : cases) {
    int seconds = -1;
    EXPECT_EQ(PubUtils::GetContentByFlexText(c.message, seconds), c.markup) << c.message.substr(0, 80);
  }
}

TEST(PubUtilsTest, UnreadableMessagesAreEmptyAndLogged) {
  struct Case {
    std::string message;
    std::string logLine;  // pattern of the one error line, empty when nothing is logged
  };
  // The p elements are never closed, so this is malformed XML whatever nesting depth the parser
  // accepts.
  std::string nested = "<TextFlow>";
  for (int i = 0; i < 200; ++i)
    nested += "<p>";
  std::string repeated;
  // Each character takes 3 bytes in UTF-8, 6000 in all; the 596 kept in the log line take 1788.
  for (int i = 0; i < 2000; ++i)
    repeated += "你";
  const Case cases[] = {
      {"", ""},
      {"<TextFlow><p><span>a</p></TextFlow>", R"(tinyxml2 parse error \d+, <TextFlow><p><span>a</p></TextFlow>)"},
      {"   ", R"(tinyxml2 parse error \d+,    )"},
      {"<!-- only a comment -->", "recv invalied chat msg <!-- only a comment -->"},
      {"<TextFlow>text only</TextFlow>", "recv invalied chat msg <TextFlow>text only</TextFlow>"},
      {nested, R"(tinyxml2 parse error \d+, <TextFlow>(<p>)+)"},
      // Too long for one log entry: cut, on a character boundary, rather than lost.
      {"<TextFlow>" + repeated + "</TextFlow>", "recv invalied chat msg <TextFlow>(你){596}"},
  };
  for (const Case& c : cases) {
    LogTail log;
    int seconds = -1;
    EXPECT_EQ(PubUtils::GetContentByFlexText(c.message, seconds), L"") << c.message;
    EXPECT_EQ(seconds, 0);
    if (c.logLine.empty()) {
      EXPECT_EQ(log.Text(), "");
      continue;
    }
    // The tail is optional because an error line may also report errno, which depends on earlier
    // calls. The varying fields before the function name are matched by shape only.
    const TextPattern line(R"(\S+ \S+ Error>>>>> \[\d+\]PubUtils::GetContentByFlexText:\t\t)" + c.logLine + R"( (LastError info: .*)?\r\n)");
    EXPECT_TRUE(line.Matches(log.Text())) << log.Text();
  }
}

TEST(PubUtilsTest, FaceTagsUseTheChatPictureBaseOfTheEnvironment) {
  // Only the file name follows the base address; the "face/" folder of the path is left out.
  EXPECT_EQ(PubUtils::MakeFaceImgTag(L"face/3.png"), L"<img source=\"" + Utf8ToWide(kPictureBase) + L"3.png\"></img>");
}

// What the chat input sends comes back as the same text and the same pictures.
TEST(PubUtilsTest, TypedTextWithEmoticonsRoundTrips) {
  const std::wstring typed = L"a<b & \"c\" 'd' 你好";
  const std::wstring input = typed + PubUtils::MakeFaceImgTag(L"face/3.png") + L"ok" +
                             PubUtils::MakeFaceImgTag(L"face/12.png") + PubUtils::MakeFaceImgTag(L"face/1.png");
  // The base address holds "+" and parentheses, so the pictures survive only if it is recognised
  // as literal text and not as a pattern.
  const std::string wire = PubUtils::MakeFlexText(WideToUtf8(input));

  int seconds = -1;
  EXPECT_EQ(PubUtils::GetContentByFlexText(wire, seconds),
            L"a&lt;b &amp; \"c\" 'd' 你好<i face/3.png>ok<i face/12.png><i face/1.png>");
  EXPECT_EQ(seconds, 0);
}
