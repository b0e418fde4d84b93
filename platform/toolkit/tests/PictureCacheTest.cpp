// The window's picture cache: late files, failures that stay quiet, dropping large pictures.
#include "CPaintManagerUI.h"
#include "IsDecodablePicture.h"
#include "ToolkitTestEnv.h"
#include "detail/DecodePicture.h"

#include "TempDataDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

void SavePicture(const std::filesystem::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

class PictureCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    CPaintManagerUI::SetResourcePath(m_dir.Root().wstring());
  }
  void TearDown() override { CPaintManagerUI::SetResourcePath(L""); }
  testsupport::TempDataDir m_dir;
  CPaintManagerUI m_pm;
};

}  // namespace

TEST_F(PictureCacheTest, PictureThatFailedLoadsOnceItsFileArrives) {
  toolkittest::CLogCatcher log;
  EXPECT_EQ(m_pm.GetImageEx(L"thumb_3.png"), nullptr);
  EXPECT_EQ(m_pm.GetImageEx(L"thumb_3.png"), nullptr);
  EXPECT_TRUE(m_pm.IsImageFailed(L"thumb_3.png"));
  EXPECT_EQ(log.Count("thumb_3.png"), 1) << "an unchanged failure is not retried or logged again";

  // A half-written download fails too; once complete, the picture loads.
  testsupport::WriteFile(m_dir.Root() / "thumb_3.png", "\x89PNG\r\n");
  EXPECT_EQ(m_pm.GetImageEx(L"thumb_3.png"), nullptr);
  SavePicture(m_dir.Root() / "thumb_3.png", 40, 30);
  const TImageInfo* info = m_pm.GetImageEx(L"thumb_3.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 40);
  EXPECT_FALSE(m_pm.IsImageFailed(L"thumb_3.png"));
}

// A few compressed kilobytes can claim gigabytes of pixels: a picture larger than any screen
// needs is refused from its header, by the download check and the cache alike.
TEST_F(PictureCacheTest, PicturesLargerThanAnyScreenNeedsAreRefusedFromTheirHeader) {
  struct Case {
    int width;
    int height;
    bool refused;
  };
  const Case cases[] = {{16385, 1, true}, {1, 16385, true}, {9000, 8000, true}, {16384, 2, false}, {8000, 8000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Two colours, one bit a pixel: small on disk and in memory, whatever its size.
    QImage bilevel(c.width, c.height, QImage::Format_Mono);
    bilevel.fill(0);
    std::string name = "page" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    std::filesystem::path file = m_dir.Root() / name;
    ASSERT_TRUE(bilevel.save(QString::fromStdString(file.string()), "PNG"));
    toolkittest::CLogCatcher log;
    EXPECT_EQ(IsDecodablePicture(file.string()), !c.refused);
    EXPECT_EQ(DecodePictureBytes(testsupport::ReadFile(file)).isNull(), c.refused);
    const TImageInfo* info = m_pm.GetImageEx(std::wstring(name.begin(), name.end()));
    EXPECT_EQ(info == nullptr, c.refused);
    EXPECT_EQ(log.Count("larger than any screen needs: not a picture"), c.refused ? 3 : 0);
  }
}

// A GIF's frame may be 1 x 1 while its logical screen, which the decoded picture takes, is
// far larger than any screen.
TEST_F(PictureCacheTest, AGifWhoseScreenIsLargerThanAnyScreenNeedsIsRefused) {
  auto gif = [](int width, int height) {
    std::string bytes = "GIF89a";
    for (int value : {width, height}) {
      bytes.push_back(static_cast<char>(value & 0xFF));
      bytes.push_back(static_cast<char>(value >> 8));
    }
    bytes += std::string("\x80\x00\x00\xff\xff\xff\x00\x00\x00", 9);  // two colours
    bytes += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
    return bytes;
  };
  toolkittest::CLogCatcher log;
  EXPECT_FALSE(DecodePictureBytes(gif(1, 1)).isNull());
  EXPECT_TRUE(DecodePictureBytes(gif(1, 65281)).isNull());
  EXPECT_TRUE(DecodePictureBytes(gif(20000, 1)).isNull());
  EXPECT_EQ(log.Count("larger than any screen needs: not a picture"), 2);
}

TEST_F(PictureCacheTest, LargePicturesCanBeDroppedAndLoadAgainOnUse) {
  SavePicture(m_dir.Root() / "page.png", 400, 300);
  SavePicture(m_dir.Root() / "icon.png", 8, 8);
  ASSERT_NE(m_pm.GetImageEx(L"page.png"), nullptr);
  ASSERT_NE(m_pm.GetImageEx(L"icon.png"), nullptr);
  std::size_t before = m_pm.GetImageCacheBytes();
  EXPECT_GE(before, 400u * 300u * 4u);

  EXPECT_EQ(m_pm.DropLargeImages(100000), 1);
  EXPECT_LT(m_pm.GetImageCacheBytes(), 1000u) << "only the icon stays";
  const TImageInfo* page = m_pm.GetImageEx(L"page.png");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->height, 300);
}
