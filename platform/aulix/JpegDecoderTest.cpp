#include "CJpegDecoder.h"
#include "CPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A picture of four quadrants (red, green, blue, white), encoded as the simulated camera does.
std::string Quadrants(int width, int height) {
  CPicture picture(width, height, 0xffffff);
  picture.FillRect(0, 0, width / 2, height / 2, 0xff0000);
  picture.FillRect(width / 2, 0, width - width / 2, height / 2, 0x00ff00);
  picture.FillRect(0, height / 2, width / 2, height - height / 2, 0x0000ff);
  return picture.EncodeJpeg(95);
}

// The pixel at a quarter of the way into each quadrant, as 0xAARRGGBB.
std::uint32_t At(const CJpegDecoder& decoder, int x, int y) { return decoder.Pixels()[y * decoder.Width() + x]; }

bool Near(std::uint32_t pixel, std::uint32_t expected) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(static_cast<int>(pixel >> shift & 0xff) - static_cast<int>(expected >> shift & 0xff)) > 8)
      return false;
  return true;
}

}  // namespace

// A camera's size comes out as it is, a larger picture at the largest fraction that fits
// 1920 × 1080, always opaque 0xffRRGGBB.
TEST(JpegDecoderTest, DecodesToOpaqueRgbAtItsSizeOrAtTheFractionThatFits) {
  struct Case {
    int width, height;
    int decodedWidth, decodedHeight;
  } cases[] = {{320, 240, 320, 240}, {1920, 1080, 1920, 1080}, {3840, 2160, 1920, 1080}, {4000, 600, 1000, 150}};
  CJpegDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ASSERT_TRUE(decoder.Decode(Quadrants(c.width, c.height)));
    ASSERT_EQ(decoder.Width(), c.decodedWidth);
    ASSERT_EQ(decoder.Height(), c.decodedHeight);
    int w = decoder.Width(), h = decoder.Height();
    EXPECT_PRED2(Near, At(decoder, w / 4, h / 4), 0xffff0000u);
    EXPECT_PRED2(Near, At(decoder, w * 3 / 4, h / 4), 0xff00ff00u);
    EXPECT_PRED2(Near, At(decoder, w / 4, h * 3 / 4), 0xff0000ffu);
    EXPECT_PRED2(Near, At(decoder, w * 3 / 4, h * 3 / 4), 0xffffffffu);
  }
}

// Nothing from the network ends the process or shows half a picture, and the next whole
// picture decodes again.
TEST(JpegDecoderTest, RefusesWhatIsNoWholePictureAndGoesOn) {
  const std::string good = Quadrants(320, 240);
  std::string huge = Quadrants(16, 16);
  // The frame header's height and width claim 65535 × 65535: too large even at 1/8.
  std::size_t frame = huge.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  huge.replace(frame + 5, 4, "\xFF\xFF\xFF\xFF");
  std::string damaged = good;
  damaged.replace(damaged.size() / 2, 64, std::string(64, '\xFF'));
  const std::string bad[] = {"", "no picture at all", good.substr(0, good.size() / 2), good.substr(0, 200), damaged,
                             huge};
  CJpegDecoder decoder;
  for (const std::string& picture : bad) {
    SCOPED_TRACE(picture.size());
    EXPECT_FALSE(decoder.Decode(picture));
    ASSERT_TRUE(decoder.Decode(good));
    EXPECT_EQ(decoder.Width(), 320);
    EXPECT_PRED2(Near, At(decoder, 80, 60), 0xffff0000u);
  }
}
