/*
 * Checks the URL and cache-name helpers against known digests, the clock and a temporary data
 * folder. Expected cache names are built with Md5Hex, so a broken digest shows up in its own test
 * and not in the cache tests.
 */
#include "AppPaths.h"
#include "TempDataDir.h"
#include "TextPattern.h"
#include "UrlHelpers.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace {

TEST(Md5Hex, GivesLowercaseDigestsAndNothingForEmptyText) {
  EXPECT_EQ(Md5Hex(""), "");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(AppendRandomParam, PicksTheSeparatorAndAppendsTheSecondsSince1970) {
  // The clock is read on both sides of the calls, so the check holds even when a second passes
  // between them.
  long long before = std::time(nullptr);
  std::wstring plain = AppendRandomParam(L"http://h/help.html");
  std::wstring query = AppendRandomParam(L"http://h/help.html?app=1");
  long long after = std::time(nullptr);

  // The URLs are ASCII, so a byte copy is their text.
  const std::string plainText(plain.begin(), plain.end());
  auto groups = testsupport::TextPattern(R"(^http://h/help\.html\?random=(\d+)$)").Groups(plainText);
  // Fatal on a mismatch, because groups[1] is read next.
  ASSERT_EQ(groups.size(), 2u);
  long long seconds = std::stoll(groups[1]);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  const std::string queryText(query.begin(), query.end());
  EXPECT_TRUE(testsupport::TextPattern(R"(http://h/help\.html\?app=1&random=\d+)").Matches(queryText));
}

// The fourth character from the end decides: in "pic?id=12345" it is "2", so ".png" is used, and
// "abc" is too short to have one.
TEST(CacheFileName, TakesTheUrlsOwnExtensionOnlyWhenItIsOne) {
  struct Case {
    std::string url;
    std::string extension;
  } cases[] = {
      {"http://h/docs/page0001.jpg", ".jpg"},
      {"http://h/pic?id=12345", ".png"},
      {"http://h/a/b.PNG", ".PNG"},
      {"http://h/music.mp3", ".mp3"},
      {"http://h/x./ab", ".png"},   // a "." four from the end, but a path follows
      {"http://h/x.\\ab", ".png"},
      {"abc", ".png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CacheFileName(c.url), Md5Hex(c.url) + c.extension) << c.url;
  EXPECT_EQ(CacheFileName(""), "");
}

TEST(GetCacheFilePath, PlacesTheFileInTheCreatedTempFolderOfTheDataFolder) {
  testsupport::TempDataDir dir;
  const std::string url = "http://h/docs/page0001.jpg";
  std::string path = GetCacheFilePath(url);
  EXPECT_EQ(path, GetDataFolder() + "/Temp/" + Md5Hex(url) + ".jpg");
  EXPECT_EQ(std::filesystem::path(path).parent_path(), dir.DataHome() / "LumoraStu" / "Temp");
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
  // A second call finds the folder already there and must give the same path.
  EXPECT_EQ(GetCacheFilePath(url), path);
  EXPECT_EQ(GetCacheFilePath(""), "");
}

}  // namespace
