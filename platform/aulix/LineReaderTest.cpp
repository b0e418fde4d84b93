/*
 * Checks that CLineReader cuts a byte stream into lines however the reads divide it, and that it
 * reports and skips lines over its cap. Collector gathers what the two callbacks deliver across
 * several Feed calls.
 */
#include "CLineReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Collector {
  std::vector<std::string> lines;
  int overlong = 0;
  void Feed(CLineReader& reader, const std::string& data) {
    // The view is copied into a string, so the checks do not depend on how long the reader's bytes
    // stay valid.
    reader.Feed(data.data(), data.size(), [this](std::string_view line) { lines.emplace_back(line); },
                [this] { ++overlong; });
  }
};

}  // namespace

TEST(LineReaderTest, LinesSplitAcrossReadsAreJoined) {
  CLineReader reader(64);
  Collector got;
  got.Feed(reader, "{\"a\":1}\r\n{\"b\"");
  got.Feed(reader, ":2}\n\n");
  // The carriage return is stripped, and the second of two newlines in a row yields an empty line.
  EXPECT_EQ(got.lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}));
  EXPECT_EQ(got.overlong, 0);
}

// An over-long line costs that line only: it is dropped up to its end, wherever the reads
// cut it, and the lines on either side arrive.
TEST(LineReaderTest, AnOverlongLineIsSkippedToItsEndAndTheStreamGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> lines;
    int overlong;
  };
  // The cap is 8 bytes without the newline. A carriage return uses one of them: seven characters
  // and "\r" fit, eight do not. The last case shows that a line is reported once, without waiting
  // for its end.
  const Case cases[] = {
      {"at the cap", {"12345678\n"}, {"12345678"}, 0},
      {"one byte over, whole", {"before\n123456789\nafter\n"}, {"before", "after"}, 1},
      {"carriage return counts", {"1234567\r\n12345678\r\n"}, {"1234567"}, 1},
      {"grows over the cap across reads", {"12345", "12345", "6789", "0\nok\n"}, {"ok"}, 1},
      {"the end in a later read", {"1234567890123", "xxxx", "\n", "ok\n"}, {"ok"}, 1},
      {"two in a row", {"123456789\n123456789\nok\n"}, {"ok"}, 2},
      {"never ends", {"123456789", "123456789", "123456789"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLineReader reader(8);
    Collector got;
    for (const std::string& read : c.reads)
      got.Feed(reader, read);
    EXPECT_EQ(got.lines, c.lines);
    EXPECT_EQ(got.overlong, c.overlong);
  }
}

TEST(LineReaderTest, ResetForgetsAPartLineAndASkip) {
  CLineReader reader(8);
  Collector got;
  // Nine bytes start a skip; without the Reset, "ok" would be swallowed as the rest of that line.
  got.Feed(reader, "123456789");
  reader.Reset();
  got.Feed(reader, "ok\n");
  got.Feed(reader, "part");
  // Without this one the next line would arrive as "partnew".
  reader.Reset();
  got.Feed(reader, "new\n");
  EXPECT_EQ(got.lines, (std::vector<std::string>{"ok", "new"}));
}
