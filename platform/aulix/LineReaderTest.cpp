#include "CLineReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Collector {
  std::vector<std::string> lines;
  std::function<void(std::string_view)> sink = [this](std::string_view line) { lines.emplace_back(line); };
};

}  // namespace

TEST(LineReaderTest, LinesSplitAcrossReadsAreJoined) {
  CLineReader reader(64);
  Collector got;
  std::string stream = "{\"a\":1}\r\n{\"b\"";
  EXPECT_TRUE(reader.Feed(stream.data(), stream.size(), got.sink));
  std::string rest = ":2}\n\n";
  EXPECT_TRUE(reader.Feed(rest.data(), rest.size(), got.sink));
  EXPECT_EQ(got.lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}));
}

TEST(LineReaderTest, LineAtTheCapPassesOneByteMoreFails) {
  Collector got;
  CLineReader exact(8);
  std::string fits = "12345678\n";
  EXPECT_TRUE(exact.Feed(fits.data(), fits.size(), got.sink));
  EXPECT_EQ(got.lines.back(), "12345678");

  CLineReader complete(8);
  std::string tooLong = "123456789\nok\n";
  EXPECT_FALSE(complete.Feed(tooLong.data(), tooLong.size(), got.sink));

  // An unfinished line is refused as soon as it outgrows the cap.
  CLineReader growing(8);
  std::string part = "12345";
  EXPECT_TRUE(growing.Feed(part.data(), part.size(), got.sink));
  EXPECT_FALSE(growing.Feed(part.data(), part.size(), got.sink));
}
