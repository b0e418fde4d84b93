/*
 * Checks the pinned message conversion against exact markup and exact log lines. One table covers
 * colours, links and skipped elements; another feeds unreadable messages and uses LogTail to see
 * what each one logged. The log checks need the data folder that ChatTestEnvironment sets up
 * before the tests.
 */
#include "ParserPubTopMsg.h"

#include "ChatTestEnvironment.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <string>

using chattest::LogTail;
using testsupport::TextPattern;

namespace {

std::string Flow(const std::string& paragraph) { return "<TextFlow><p>" + paragraph + "</p></TextFlow>"; }

}  // namespace

TEST(ParserPubTopMsgTest, SpansAreColouredByIdAndLinksKeepTheirTarget) {
  struct Case {
    std::string message;
    std::string markup;
  };
  // The title and name colours add a trailing blank inside the coloured text; the default colour
  // does not. An address that decodes to angle brackets loses its link and keeps the text, so it
  // cannot open a tag of its own.
  const Case cases[] = {
      {Flow("<span id=\"title\">Notice</span>"), "<c #FF0000>Notice </c>"},
      {Flow("<span id=\"name\">Wang</span><span id=\"x\">hi</span><span>plain</span>"),
       "<c #FBCD00>Wang </c><c #0000FF>hi</c>plain"},
      {Flow("<span id=\"title\"/><span>&lt;f 9&gt;</span>"), "&lt;f 9&gt;"},
      {Flow("<a href=\"http://e.test/?a=1&amp;b=2\"><span>go</span></a>"), "<a http://e.test/?a=1&b=2>go</a>"},
      {Flow("<a href=\"http://e.test/\"><span/></a>"), "<a http://e.test/></a>"},
      {Flow("<a><span>no target</span></a><a href=\"h\">bare</a><a href=\"h\"><b>x</b></a>"), ""},
      {Flow("<a href=\"x&gt;&lt;i /dev/zero\"><span>go</span></a>"), "go"},
      {"noise<TextFlow>\n<p><mp3 source=\"s\"/><img source=\"/1.png\"/><span>a</span></p></TextFlow>", "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParserPubTopMsg(c.message), c.markup) << c.message;
}

TEST(ParserPubTopMsgTest, UnreadableMessagesAreEmptyAndLoggedAsWarnings) {
  struct Case {
    std::string message;
    std::string logLine;
  };
  const Case cases[] = {
      {"<TextFlow><p>", R"(tinyxml2 parse error \d+, <TextFlow><p>)"},
      {"<TextFlow/>", "recv invalied chat msg <TextFlow/>"},
  };
  for (const Case& c : cases) {
    // Created anew for each case, before the call, so that it holds only the lines this message
    // caused.
    LogTail log;
    EXPECT_EQ(ParserPubTopMsg(c.message), "");
    const TextPattern line(R"(\S+ \S+ warning>>> \[\d+\]ParserPubTopMsg:\t\t)" + c.logLine + "\r\n");
    EXPECT_TRUE(line.Matches(log.Text())) << log.Text();
  }
  LogTail log;
  // An empty message is no error: it gives empty output and logs nothing.
  EXPECT_EQ(ParserPubTopMsg(""), "");
  EXPECT_EQ(log.Text(), "");
}
