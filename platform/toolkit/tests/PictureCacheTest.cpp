// The window's picture cache: late files, failures that stay quiet, dropping large pictures.
#include "CPaintManagerUI.h"
#include "IsDecodablePicture.h"
#include "ToolkitTestEnv.h"
#include "detail/CPictureDecoder.h"
#include "detail/DecodePicture.h"
#include "detail/DecodePlainPng.h"

#include "EncodedPicture.h"
#include "TempDataDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace {

void SavePicture(const std::filesystem::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

std::string Chunk(const char* type, const std::string& body) {
  std::string chunk;
  for (int shift : {24, 16, 8, 0})
    chunk.push_back(static_cast<char>(body.size() >> shift));
  std::string typed = std::string(type, 4) + body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  chunk += typed;
  for (int shift : {24, 16, 8, 0})
    chunk.push_back(static_cast<char>(crc >> shift));
  return chunk;
}

// An 8-bit RGB or RGBA PNG of `image` whose rows take every filter in turn, written by hand
// so that each filter is certain to occur; `idatPieces` splits the stream over IDAT chunks.
struct TPlainPng {
  explicit TPlainPng(QImage picture) : image(std::move(picture)) {}
  QImage image;
  std::string before;  // chunks between IHDR and the data
  int idatPieces = 1;
  int filterAfterLast = 0;  // the last row's filter is this when not 0 (5 and up are none)

  std::string Bytes() const {
    const bool alpha = image.hasAlphaChannel();
    const int step = alpha ? 4 : 3, width = image.width(), height = image.height();
    std::vector<std::vector<int>> rows(height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        QRgb pixel = image.pixel(x, y);
        rows[y].insert(rows[y].end(), {qRed(pixel), qGreen(pixel), qBlue(pixel)});
        if (alpha)
          rows[y].push_back(qAlpha(pixel));
      }
    std::string raw;
    for (int y = 0; y < height; ++y) {
      int filter = y % 5;
      if (y == height - 1 && filterAfterLast)
        filter = filterAfterLast;
      raw.push_back(static_cast<char>(filter));
      for (int i = 0; i < width * step; ++i) {
        int a = i >= step ? rows[y][i - step] : 0, b = y ? rows[y - 1][i] : 0,
            c = i >= step && y ? rows[y - 1][i - step] : 0;
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        int predicted[] = {0, a, b, (a + b) / 2, paeth, 0, 0, 0};
        raw.push_back(static_cast<char>(rows[y][i] - predicted[std::min(filter, 7)]));
      }
    }
    std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf packedSize = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             raw.size());
    packed.resize(packedSize);
    std::string header;
    for (int value : {width, height})
      for (int shift : {24, 16, 8, 0})
        header.push_back(static_cast<char>(value >> shift));
    header += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + before;
    std::size_t piece = packed.size() / idatPieces + 1;
    for (std::size_t at = 0; at < packed.size(); at += piece)
      png += Chunk("IDAT", packed.substr(at, piece));
    return png + Chunk("IEND", "");
  }
};

QImage NoisePicture(int width, int height, bool alpha) {
  std::mt19937 random(width * 31 + height);
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int noise = static_cast<int>(random() % 64);
      // Smooth runs and noise, so that every filter meets carries and wraps.
      image.setPixel(x, y, qRgba((x * 9 + noise) & 255, (y * 7) & 255, (x * y + noise * 3) & 255,
                                 alpha ? static_cast<int>(random() % 256) : 255));
    }
  return image;
}

QImage QtReads(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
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

// A picture asked for ahead is decoded on a worker from the file as it was then; the paint
// that shows it takes that picture and does not go to the file.
TEST_F(PictureCacheTest, APictureDecodedAheadIsTakenFromTheWorkerNotTheFile) {
  SavePicture(m_dir.Root() / "blank.png", 40, 30);
  m_pm.DecodeImageAhead(L"blank.png");
  CPictureDecoder::Instance().WaitForDone();
  std::filesystem::remove(m_dir.Root() / "blank.png");
  const TImageInfo* info = m_pm.GetImageEx(L"blank.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 40);
  EXPECT_EQ(info->height, 30);
}

// A page or thumbnail fitted before its download ends keeps its fit and nothing else: no
// failure, no log line, no repaint; the paint after the file arrives has it decoded on a
// worker at that fit.
TEST_F(PictureCacheTest, AFittedPictureNotThereYetWaitsQuietlyForItsFile) {
  toolkittest::CLogCatcher log;
  m_pm.LoadImageFitted(L"late_page.png", SIZE{80, 60});
  CPictureDecoder::Instance().WaitForDone();
  QCoreApplication::processEvents();
  EXPECT_FALSE(m_pm.IsImageFailed(L"late_page.png"));
  EXPECT_EQ(log.Count("late_page.png"), 0);

  SavePicture(m_dir.Root() / "late_page.png", 800, 600);
  EXPECT_EQ(m_pm.GetImageEx(L"late_page.png"), nullptr) << "not decoded on the window's thread";
  QElapsedTimer waited;
  waited.start();
  while (!m_pm.GetImageEx(L"late_page.png") && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const TImageInfo* info = m_pm.GetImageEx(L"late_page.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 800);
  EXPECT_LE(m_pm.GetImageCacheBytes(), 80u * 60u * 4u);
}

// Skin pictures are decoded once for every window that shows them, but a file changed since
// is decoded afresh for the next window.
TEST_F(PictureCacheTest, ASkinPictureChangedSinceAnotherWindowDecodedItIsDecodedAfresh) {
  SavePicture(m_dir.Root() / "button.png", 40, 30);
  m_pm.DecodeImageAhead(L"button.png");
  CPictureDecoder::Instance().WaitForDone();
  ASSERT_NE(m_pm.GetImageEx(L"button.png"), nullptr);
  EXPECT_EQ(m_pm.GetImageEx(L"button.png")->width, 40);

  SavePicture(m_dir.Root() / "button.png", 50, 20);
  CPaintManagerUI next;
  next.DecodeImageAhead(L"button.png");
  const TImageInfo* info = next.GetImageEx(L"button.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 50);
  EXPECT_EQ(info->height, 20);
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

// A picture's size comes from its header whatever its name says; a format not known from its
// first bytes is left to Qt's guess, and a file that is no picture has no size.
TEST_F(PictureCacheTest, APicturesSizeComesFromItsHeaderWhateverItsNameSays) {
  auto saved = [](const char* format) { return testsupport::EncodedPicture(23, 17, format); };
  std::string gif = "GIF89a";
  gif += std::string("\x17\x00\x11\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 13);
  gif += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
  struct Case {
    const wchar_t* name;
    std::string bytes;
    bool sized;
  };
  const Case cases[] = {
      {L"png.jpg", saved("PNG"), true},  {L"jpeg.png", saved("JPEG"), true}, {L"gif.png", gif, true},
      {L"bmp.gif", saved("BMP"), true},  {L"ppm.png", saved("PPM"), true},   {L"xpm.pic", saved("XPM"), true},
      {L"text.png", "not a picture at all", false}, {L"cut.png", "\x89PNG\r\n\x1a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
    std::filesystem::path file = m_dir.Root() / c.name;
    testsupport::WriteFile(file, c.bytes);
    EXPECT_EQ(PictureFileSize(QString::fromStdString(file.string())), c.sized ? QSize(23, 17) : QSize());
  }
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

// A room names pictures without end (pages, thumbnails, pictures of people, each a file that
// may never come): the cache lets what was used longest ago go, within a count and a size, and
// keeps the pictures in use.
TEST_F(PictureCacheTest, PicturesNamedWithoutEndLetTheLeastRecentlyUsedGo) {
  auto png = [](int side) { return testsupport::EncodedPicture(side, side, "PNG", Qt::green, QImage::Format_ARGB32); };
  SavePicture(m_dir.Root() / "icon.png", 8, 8);
  const TImageInfo* icon = m_pm.GetImageEx(L"icon.png");
  ASSERT_NE(icon, nullptr);
  const std::string thumb = png(100), page = png(1500);
  int fittedDone = 0;
  for (int i = 0; i < 3000; ++i) {
    std::wstring n = std::to_wstring(i);
    EXPECT_EQ(m_pm.GetImageEx(L"person_" + n + L".png"), nullptr);
    m_pm.LoadImageFitted(L"page_" + n + L".png", SIZE{80, 60}, [&fittedDone](bool) { ++fittedDone; });
    ASSERT_NE(m_pm.AddImage(L"thumb_" + n + L".png", thumb), nullptr);
    if (i % 100 == 0) {
      ASSERT_NE(m_pm.AddImage(L"big_" + n + L".png", page), nullptr);
      EXPECT_EQ(m_pm.GetImageEx(L"icon.png"), icon) << "a picture in use stays, not decoded again";
    }
  }
  QElapsedTimer waited;
  waited.start();
  while (fittedDone < 3000 && waited.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(fittedDone, 3000);
  m_pm.LoadImageFitted(L"page_last.png", SIZE{80, 60});

  EXPECT_LE(m_pm.GetImageCacheBytes(), std::size_t{64} << 20);
  EXPECT_LE(m_pm.GetImageCacheNames(), 3u * 512u);
  EXPECT_EQ(m_pm.GetImageEx(L"icon.png"), icon);
  EXPECT_NE(m_pm.GetImageEx(L"thumb_2999.png"), nullptr);
  // A failure let go is tried again when next asked for; the latest are remembered.
  EXPECT_FALSE(m_pm.IsImageFailed(L"person_0.png"));
  EXPECT_TRUE(m_pm.IsImageFailed(L"page_2999.png"));
}

// Plain 8-bit PNGs (page pictures) take a faster path than Qt's reader: they decode to the
// very pixels and format Qt gives, and whatever that path doubts is read by Qt as before.
TEST_F(PictureCacheTest, PlainPngsDecodeAsQtReadsThemAndDoubtfulOnesAreLeftToQt) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "RGBA" : "RGB");
    QImage source = NoisePicture(37, 23, alpha);
    TPlainPng png(source);
    for (int pieces : {1, 4}) {
      png.idatPieces = pieces;
      std::string bytes = png.Bytes();
      ASSERT_EQ(QtReads(bytes), source) << "the hand-written file is a sound PNG";
      QImage fast = DecodePlainPng(reinterpret_cast<const uchar*>(bytes.data()), static_cast<qint64>(bytes.size()));
      EXPECT_EQ(fast, source) << pieces << " IDAT pieces";
      EXPECT_EQ(fast.format(), QtReads(bytes).format());
      std::filesystem::path file = m_dir.Root() / (std::string(alpha ? "rgba" : "rgb") + ".png");
      testsupport::WriteFile(file, bytes);
      EXPECT_EQ(DecodePictureFile(QString::fromStdString(file.string())), source);
      QSize natural;
      EXPECT_EQ(DecodePictureFile(QString::fromStdString(file.string()), QSize(100, 100), natural), source);
    }

    struct Doubt {
      const char* what;
      std::function<std::string(TPlainPng)> bytes;
    };
    const Doubt doubts[] = {
        {"a damaged CRC",
         [](TPlainPng p) {
           std::string b = p.Bytes();
           b[b.size() - 20] ^= 1;  // inside the last IDAT
           return b;
         }},
        {"a stream cut short", [](TPlainPng p) { std::string b = p.Bytes(); return b.substr(0, b.size() - 40); }},
        {"no IEND", [](TPlainPng p) { std::string b = p.Bytes(); return b.substr(0, b.size() - 12); }},
        {"an undefined filter", [](TPlainPng p) { p.filterAfterLast = 5; return p.Bytes(); }},
        {"transparency by colour", [](TPlainPng p) { p.before = Chunk("tRNS", std::string(6, '\0')); return p.Bytes(); }},
        {"an unknown critical chunk", [](TPlainPng p) { p.before = Chunk("ABCD", "x"); return p.Bytes(); }},
    };
    for (const Doubt& doubt : doubts) {
      SCOPED_TRACE(doubt.what);
      std::string bytes = doubt.bytes(TPlainPng(source));
      EXPECT_TRUE(DecodePlainPng(reinterpret_cast<const uchar*>(bytes.data()), static_cast<qint64>(bytes.size())).isNull());
      QImage qt = QtReads(bytes), ours = DecodePictureBytes(bytes);
      EXPECT_EQ(ours.isNull(), qt.isNull());
      EXPECT_EQ(ours, qt);
    }
  }
}
