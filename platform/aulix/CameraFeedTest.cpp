#include "CCameraFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Part(const std::string& picture, bool withLength) {
  std::string part = "--frame\r\nContent-Type: image/jpeg\r\n";
  if (withLength)
    part += "Content-Length: " + std::to_string(picture.size()) + "\r\n";
  return part + "\r\n" + picture + "\r\n";
}

// The next picture the decoder is handed, or "(none)".
std::string Next(CCameraFeed& feed) {
  std::string picture;
  return feed.Next(picture) ? picture : "(none)";
}

}  // namespace

// Parts with and without a length, whole or a byte at a time: the decoder gets the newest
// picture only.
TEST(CameraFeedTest, TheDecoderGetsOnlyTheNewestWholePicture) {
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
      EXPECT_EQ(Next(feed), "newest");
      std::string later = Part("later", withLength) + "--frame\r\n";
      feed.Take(later.data(), later.size());
      EXPECT_EQ(Next(feed), "later");
      EXPECT_EQ(feed.Handed(), 2u);
    }
}

TEST(CameraFeedTest, AWaitingDecoderGetsThePictureThatComesAndNoneWhenStopped) {
  CCameraFeed feed("");
  std::string got;
  std::thread decoder([&] { got = Next(feed); });
  std::string part = Part("arrived", true);
  feed.Take(part.data(), part.size());
  decoder.join();
  EXPECT_EQ(got, "arrived");
  std::thread waiting([&] { got = Next(feed); });
  feed.Stop();
  waiting.join();
  EXPECT_EQ(got, "(none)");
}

TEST(CameraFeedTest, APartLargerThanAnyPictureIsSkipped) {
  CCameraFeed feed("");
  std::string huge = "--frame\r\nContent-Length: " + std::to_string(CCameraFeed::kMaxPicture + 1) + "\r\n\r\n";
  feed.Take(huge.data(), huge.size());
  std::string next = Part("fine", true);
  feed.Take(next.data(), next.size());
  EXPECT_EQ(feed.Received(), 1u);
  EXPECT_EQ(Next(feed), "fine");
}

// A camera that cannot be reached ends the stream: a waiting decoder is woken with nothing.
TEST(CameraFeedTest, AnAddressNobodyAnswersEndsTheStream) {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(probe);  // nothing listens there now
  CCameraFeed feed("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/video/teacher.mjpg");
  EXPECT_FALSE(feed.Ended());
  feed.Start();
  EXPECT_EQ(Next(feed), "(none)");
  EXPECT_TRUE(feed.Ended());
}
