// Local documents become page pictures: PDF pages through poppler, pictures as they are,
// Office files by the fallbacks; broken files fail instead of showing something wrong.
#include "CDocPreview.h"

#include "TempDataDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

// One application serves all tests, made on first use. QGuiApplication keeps references to argc
// and argv, so they are static as well.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "docpreview_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// Gives each test its own data folder and makes sure the Qt application exists, which drawing text
// needs.
class DocPreviewTest : public ::testing::Test {
protected:
  void SetUp() override { App(); }

  std::string Path(const std::string& name) const { return (m_dir.Root() / name).string(); }

  // Writes an A4 PDF with a red band at the top left of each page. The painter is declared after
  // the writer and so is destroyed first, which finishes the document before the caller opens it.
  std::string MakePdf(const std::string& name, int pages) {
    std::string path = Path(name);
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
      // The writer starts with a page already open, so 3 pages take 2 newPage calls.
      if (page > 0)
        writer.newPage();
      painter.fillRect(QRect(0, 0, 2000, 1000), Qt::red);
      painter.drawText(100, 3000, QString("page %1").arg(page + 1));
    }
    return path;
  }

  // The temporary stream closes at the end of the statement, so the bytes are on disk when this
  // returns.
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }

  testsupport::TempDataDir m_dir;
};

}  // namespace

TEST_F(DocPreviewTest, PdfPagesRenderAtTheAskedWidth) {
  std::string pdf = MakePdf("lesson.pdf", 3);
  // The upper-case extension checks that the kind is matched in any case.
  TDocPage first = CDocPreview::RenderPage(pdf, "PDF", 0, 600, Path("p1.png"), Path("work"));
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.pageCount, 3);
  EXPECT_EQ(first.picture, Path("p1.png"));
  EXPECT_NEAR(first.width, 600, 2);
  // Integer arithmetic gives 848; the tolerance allows for rounding to whole pixels.
  EXPECT_NEAR(first.height, 600 * 297 / 210, 4);  // A4 keeps its shape
  QImage image(QString::fromStdString(first.picture));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::red));  // the red band at the top left
  // The temporary file must have been renamed, not left beside the result.
  EXPECT_FALSE(std::filesystem::exists(Path("p1.png.part")));

  TDocPage last = CDocPreview::RenderPage(pdf, "pdf", 2, 300, Path("p3.png"), Path("work"));
  ASSERT_TRUE(last.ok);
  EXPECT_NEAR(last.width, 300, 2);
}

TEST_F(DocPreviewTest, BrokenOrMislabelledFilesFail) {
  std::string pdf = MakePdf("whole.pdf", 2);
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PDF keeps its cross-reference table and trailer at the end, so the first third lacks both.
  Write("truncated.pdf", bytes.substr(0, bytes.size() / 3));
  Write("text.pdf", "just some words, not a document");
  Write("text.png", "not a picture either");
  Write("empty.pdf", "");
  for (const char* name : {"truncated.pdf", "text.pdf", "text.png", "empty.pdf", "missing.pdf"}) {
    std::string path = Path(name);
    // The extension is what follows the last dot, so text.png takes the picture route and the
    // others the PDF route, except missing.pdf, which already fails the readability check.
    TDocPage page = CDocPreview::RenderPage(path, path.substr(path.rfind('.') + 1), 0, 400, Path("out.png"), Path("w"));
    EXPECT_FALSE(page.ok) << name;
    EXPECT_FALSE(page.error.empty()) << name;
  }
}

TEST_F(DocPreviewTest, PicturesAreShownAsTheyAre) {
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(Path("photo.jpg")), "JPEG"));
  // Width 400 is asked for, but a picture keeps its own 64 pixels.
  TDocPage page = CDocPreview::RenderPage(Path("photo.jpg"), "jpg", 0, 400, Path("out.png"), Path("w"));
  ASSERT_TRUE(page.ok);
  EXPECT_EQ(page.picture, Path("photo.jpg"));
  EXPECT_EQ(page.width, 64);
  EXPECT_EQ(page.pageCount, 1);
}

TEST_F(DocPreviewTest, OfficeFileWithoutConverterShowsItsFreedesktopThumbnail) {
  if (CDocPreview::HasOfficeConverter())
    GTEST_SKIP() << "LibreOffice converts Office files here";
  std::string cache = Path("cache");
  // Qt takes its generic cache folder from this variable on Linux, so the lookup reads the test's
  // folder and not the user's.
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  Write("notes.docx", "PK\x03\x04 pretend");
  QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(Path("notes.docx"))).toEncoded();
  // Builds the name as the code under test does: the MD5 of the encoded URI in hex, under the
  // smallest size folder, which is tried last.
  std::string thumb = cache + "/thumbnails/normal/" +
                      QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex().toStdString() + ".png";
  std::filesystem::create_directories(cache + "/thumbnails/normal");
  QImage picture(128, 96, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(thumb)));

  TDocPage page = CDocPreview::RenderPage(Path("notes.docx"), "docx", 0, 400, Path("out.png"), Path("w"));
  // Reset before the checks below, because a failing ASSERT leaves the test at once.
  unsetenv("XDG_CACHE_HOME");
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(page.picture, thumb);
  EXPECT_EQ(page.width, 128);
}

TEST_F(DocPreviewTest, AsyncRenderingReportsOnItsOwnThread) {
  std::string pdf = MakePdf("async.pdf", 1);
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  TDocPage result;
  CDocPreview::RenderPageAsync(pdf, "pdf", 0, 200, Path("a.png"), Path("w"), [&](const TDocPage& page) {
    std::lock_guard lock(mutex);
    result = page;
    finished = true;
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  // The predicate covers a rendering that ends before the wait begins, and spurious wake-ups.
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
  EXPECT_TRUE(result.ok);
}
