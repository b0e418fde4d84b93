#include "CCameraFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

std::string Part(const std::string& picture, bool withLength) {
  std::string part = "--frame\r\nContent-Type: image/jpeg\r\n";
  if (withLength)
    part += "Content-Length: " + std::to_string(picture.size()) + "\r\n";
  return part + "\r\n" + picture + "\r\n";
}

// A picture as the player is handed it: a part of a multipart stream of the feed's own.
std::string Handed(const std::string& picture) {
  return "--lumorafeed\r\nContent-Type: image/jpeg\r\n\r\n" + picture + "\r\n";
}

// `count` bytes as the player reads them, in small pieces; fewer at the end of the feed.
std::string Read(CCameraFeed& feed, std::size_t count) {
  std::string read;
  unsigned char buffer[7];
  while (read.size() < count) {
    std::size_t got = feed.Give(buffer, std::min(sizeof buffer, count - read.size()));
    if (got == 0)
      break;
    read.append(reinterpret_cast<char*>(buffer), got);
  }
  return read;
}

}  // namespace

// Parts with and without a length, whole or a byte at a time: the player gets the newest
// picture only, and a picture it began is finished before a newer one.
TEST(CameraFeedTest, ThePlayerGetsOnlyTheNewestWholePicture) {
  for (bool withLength : {true, false})
    for (bool byteByByte : {false, true}) {
      SCOPED_TRACE(std::string(withLength ? "with" : "without") + " length, " + (byteByByte ? "by byte" : "whole"));
      CCameraFeed feed("");
      std::string stream = Part("old-1", withLength) + Part("old-2\r\n--fr", withLength) + Part("newest", withLength);
      if (byteByByte)
        for (char c : stream)
          feed.Take(&c, 1);
      else
        feed.Take(stream.data(), stream.size());
      // Without a length a part ends where the next begins: the newest waits for its end.
      if (!withLength)
        feed.Take("--frame\r\n", 9);
      EXPECT_EQ(feed.Received(), 3u);
      std::string begun = Read(feed, 3);
      std::string later = Part("later", withLength) + "--frame\r\n";
      feed.Take(later.data(), later.size());
      EXPECT_EQ(begun + Read(feed, Handed("newest").size() - 3), Handed("newest"));
      EXPECT_EQ(Read(feed, Handed("later").size()), Handed("later"));
      EXPECT_EQ(feed.Handed(), 2u);
    }
}

TEST(CameraFeedTest, AWaitingPlayerGetsThePictureThatComesAndTheEndWhenStopped) {
  CCameraFeed feed("");
  std::string got;
  std::thread player([&] { got = Read(feed, Handed("arrived").size()); });
  std::string part = Part("arrived", true);
  feed.Take(part.data(), part.size());
  player.join();
  EXPECT_EQ(got, Handed("arrived"));
  std::thread waiting([&] { got = Read(feed, 1); });
  feed.Stop();
  waiting.join();
  EXPECT_EQ(got, "");
}

TEST(CameraFeedTest, APartLargerThanAnyPictureIsSkipped) {
  CCameraFeed feed("");
  std::string huge = "--frame\r\nContent-Length: " + std::to_string(CCameraFeed::kMaxPicture + 1) + "\r\n\r\n";
  feed.Take(huge.data(), huge.size());
  std::string next = Part("fine", true);
  feed.Take(next.data(), next.size());
  EXPECT_EQ(feed.Received(), 1u);
  EXPECT_EQ(Read(feed, Handed("fine").size()), Handed("fine"));
}

// The picture's own size comes from its frame header, past the segments before it.
TEST(CameraFeedTest, ThePictureSizeIsReadFromTheNewestPicturesHeader) {
  CCameraFeed feed("");
  unsigned width = 0, height = 0;
  EXPECT_FALSE(feed.PictureSize(width, height));
  const std::string header("\xFF\xD8\xFF\xE0\x00\x04JF\xFF\xC0\x00\x11\x08\x00\xF0\x01\x40\x03", 18);
  std::string part = Part(header + "rest", true);
  feed.Take(part.data(), part.size());
  ASSERT_TRUE(feed.PictureSize(width, height));
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 240u);
}
