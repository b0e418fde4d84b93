// The whiteboard in a real window: pages from a real HTTP server and the disk cache, fit
// and document mode, shapes on the page at its scale, scrolling, the laser pointer and
// the preview of local documents.
#include "BoardTestHome.h"
#include "BoardTestWindow.h"
#include "CData.h"
#include "CDownloadThread.h"
#include "CDrawControl.h"
#include "COfficePreviewHost.h"
#include "CWaitLoading.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WhiteboardTestSupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace wbtest;

namespace {

// Every test opens its own window, while the home with its HTTP server and disk cache is one
// shared object. Tests therefore use their own document numbers or clear stored shapes where
// leftovers would matter.
class BoardTest : public ::testing::Test {
protected:
  void SetUp() override {
    home.Home();
    // A failed assertion here keeps the test body from running, so tests may use the board without
    // checking it.
    ASSERT_TRUE(window.Open());
    board = window.Board();
    ASSERT_TRUE(board);
  }
  void TearDown() override {
    // Page downloads still under way post into the window; let them land before it goes.
    uitest::PumpUntil([] { return CDownloadThread::Instance().Idle(); });
    // An idle downloader may already have posted its last messages; they are delivered here while
    // the window still exists.
    uitest::PumpPending();
    home.Release();
    window.DestroyWindow();
  }

  // The server makes page pictures of the given size for this number. Some tests add the returned
  // record again with another address, which then counts for the pages of that number.
  DocRecord AddDoc(const std::string& number, const std::string& name, int width, int height, int pages = 12) {
    DocRecord doc;
    doc.number = number;
    doc.name = name;
    doc.pageCount = pages;
    doc.pageUrl = home.Template(number, width, height);
    CData::Instance().AddDoc(doc);
    return doc;
  }
  std::string CacheFile(const std::string& key) {
    std::string file;
    // The result is ignored on purpose: the path is wanted even when no file is there, since tests
    // use it to place files in the cache and to check that one is absent.
    CData::Instance().GetPageFile(key, file, false);
    return file;
  }
  // Compares only the name of the background picture. It says nothing about whether the picture is
  // decoded or painted; tests that need this look at a Snapshot.
  bool Shows(const std::string& file) { return board->GetBkImage() == Utf8ToWide(file); }
  std::string Url(const std::string& key) { return CData::Instance().GetPageUrl(key, false); }
  QImage Snapshot() {
    std::string path = (home.Home().Root() / "shot.png").string();
    EXPECT_TRUE(uitest::SaveWindowPng(window, path));
    return QImage(QString::fromStdString(path));
  }
  int Requested(const std::string& tail) {
    int count = 0;
    // Matches by the end of the path, so callers need not know what precedes the document number.
    // The length check comes first because the subtraction would wrap around for a path shorter
    // than the tail.
    for (const std::string& path : home.Requests())
      count += path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    return count;
  }

  // An assertion that fails in this helper ends only the helper; the calling test goes on.
  void ExpectShownFromMemory(const std::string& key, int width);

  CBoardTestHome& home = CBoardTestHome::Get();
  CBoardTestWindow window;
  CWhiteBoardUI* board = nullptr;
};

// Collects the regions the window is asked to paint.
class CPaintWatcher : public QObject {
public:
  // The filter sits on the window's native widget, so a watcher has to go before the window does.
  // Tests create one per step, which makes each step start with an empty region.
  explicit CPaintWatcher(CWindowWnd& window) : m_widget(static_cast<QWidget*>(window.GetNativeWidget())) {
    m_widget->installEventFilter(this);
  }
  ~CPaintWatcher() override { m_widget->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      painted += static_cast<QPaintEvent*>(event)->region();
    // The event is passed on, so the widget still paints as usual.
    return false;
  }
  QRegion painted;

private:
  QWidget* m_widget;
};

// Gives one rectangle around both places, widened by `reach` on each side. The space between the
// two places counts as allowed too. Rectangles without extent serve as plain points.
QRect Around(const RECT& a, const RECT& b, long reach) {
  long left = std::min(a.left, b.left) - reach, top = std::min(a.top, b.top) - reach;
  long right = std::max(a.right, b.right) + reach, bottom = std::max(a.bottom, b.bottom) + reach;
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}

}  // namespace

TEST(BoardLayout, PicturesKeepTheirProportionsInBothModes) {
  const RECT parent{0, 0, 1000, 700};
  bool fit = true;
  // Fit mode leaves the margin of 15 on both sides: 1000 - 30 = 970 wide and 970 * 900 / 1600 =
  // 545 high. Centred, the top is (700 - 545) / 2 = 77.
  RECT b = CWhiteBoardUI::BoardRect(parent, SIZE{1600, 900}, fit);
  EXPECT_EQ(b.left, 15);
  EXPECT_EQ(b.right - b.left, 970);
  EXPECT_EQ(b.bottom - b.top, 545);
  EXPECT_EQ(b.top, 77);

  fit = false;
  // The flag goes in as well as out, so false asks for document mode. The board is centred across
  // the parent, (1000 - 949) / 2 = 25, but starts at the top without a margin.
  b = CWhiteBoardUI::BoardRect(parent, SIZE{1000, 1414}, fit);
  EXPECT_FALSE(fit);
  EXPECT_EQ(b.right - b.left, 949);
  EXPECT_EQ(b.left, (985 + 15 - 949) / 2);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, 700);

  fit = false;
  // 1414 / 1000 is about 1.41, wider than 4:3 (1.33), and this turns the flag to true.
  CWhiteBoardUI::BoardRect(parent, SIZE{1414, 1000}, fit);
  EXPECT_TRUE(fit);  // a landscape page is fitted even in document mode
}

TEST_F(BoardTest, CachedPageShowsAtOnceAndOnlyTheNextOneIsFetched) {
  AddDoc("0002", "lesson.pptx", 800, 600);
  // The unnamed stream is closed at the end of this statement, so the whole picture is on disk
  // before the page is opened.
  std::ofstream(CacheFile("00020002"), std::ios::binary) << CBoardTestHome::PngOf(800, 600, 0xFFFFFF);
  board->OpenPage("00020002", Url("00020002"));
  // Checked without running the message loop: a cached page has to be on the board when OpenPage
  // returns.
  EXPECT_TRUE(Shows(CacheFile("00020002")));
  EXPECT_FALSE(board->GetLoading()->IsRunning());
  ASSERT_TRUE(uitest::PumpUntil([&] { return fs::exists(CacheFile("00020003")); }));
  EXPECT_EQ(Requested("/0002/0002.png"), 0);
  EXPECT_EQ(Requested("/0002/0003.png"), 1);
  // The arrival of the page fetched ahead must not turn the page on the board.
  EXPECT_TRUE(Shows(CacheFile("00020002")));
}

// A room's line may name a page by any digits; one past the range of numbers has no next
// page (its next overflowed, which the sanitized build stops at).
TEST_F(BoardTest, AKeyWhoseNumberHasNoNextInRangeFetchesNothing) {
  AddDoc("9223", "lesson.pptx", 800, 600);
  // Read as one number, this key is above 9223372036854775807, the largest signed 64-bit value. A
  // working address is passed along, yet not even that may be requested.
  board->OpenPage("92233720368547758079", Url("92230001"));
  ASSERT_TRUE(uitest::PumpUntil([] { return CDownloadThread::Instance().Idle(); }));
  uitest::PumpPending();
  EXPECT_TRUE(home.Requests().empty());
}

TEST_F(BoardTest, TurningPagesKeepsOnlyTheShownAndTheNextPictureDecoded) {
  AddDoc("0004", "lesson.pptx", 800, 600);
  // Only pages 1 to 4 are put in the cache. Page 5 can get there only by being fetched ahead,
  // which is what the wait further down relies on.
  for (int page = 1; page <= 4; ++page)
    std::ofstream(CacheFile("0004000" + std::to_string(page)), std::ios::binary)
        << CBoardTestHome::PngOf(800, 600, 0x102030 * page);
  CPaintManagerUI* manager = board->GetManager();
  // Four bytes per pixel make 1,920,000 bytes, the most one decoded page of this size takes.
  const std::size_t onePage = 800u * 600u * 4u;
  for (int page = 1; page <= 4; ++page) {
    std::string key = "0004000" + std::to_string(page);
    board->OpenPage(key, Url(key));
    ASSERT_TRUE(Shows(CacheFile(key)));
    uitest::PumpPending();
  }
  // Four pages were shown, but at most the shown one and one fetched ahead stay decoded.
  ASSERT_TRUE(uitest::PumpUntil([&] { return fs::exists(CacheFile("00040005")); }));
  uitest::PumpPending();
  // The limit is 4,102,144 bytes: two pages and 256 KB for small pictures. Three full-size pages
  // would need 5,760,000 and fail.
  EXPECT_LE(manager->GetImageCacheBytes(), 2 * onePage + 256u * 1024u);
  EXPECT_TRUE(Shows(CacheFile("00040004")));
}

// A page turn decodes nothing on the window's thread, and a page picture larger than the
// board is kept at the board's size; its shapes still count in the picture's own pixels.
TEST_F(BoardTest, PagePicturesDecodeOffTheWindowThreadAtTheSizeShown) {
  AddDoc("0013", "big.pptx", 3200, 2400);
  std::ofstream(CacheFile("00130001"), std::ios::binary) << CBoardTestHome::PngOf(3200, 2400, 0x3366CC);
  CPaintManagerUI* manager = board->GetManager();
  // Painting once first gets the window's own pictures decoded, so that they are part of `before`
  // and not mistaken for the page.
  Snapshot();
  std::size_t before = manager->GetImageCacheBytes();
  board->OpenPage("00130001", Url("00130001"));
  EXPECT_EQ(manager->GetImageCacheBytes(), before);  // not decoded here
  // This is a reference, so the probe below follows the board when the arriving picture changes
  // its layout.
  const RECT& b = board->GetPos();
  ASSERT_TRUE(uitest::PumpUntil([&] {
    QImage shot = Snapshot();
    return IsColor(shot, (b.left + b.right) / 2, (b.top + b.bottom) / 2, 0x3366CC);
  }));
  // The rectangle keeps the size of the original picture although fewer pixels are decoded; shape
  // coordinates refer to it.
  EXPECT_EQ(board->GetImageRect().right, 3200);
  EXPECT_EQ(board->GetImageRect().bottom, 2400);
  double ratio = qGuiApp->devicePixelRatio();
  // The bytes of a picture at the board's size in device pixels, which is why the ratio counts
  // once for each axis.
  auto shown = static_cast<std::size_t>(b.right - b.left) * static_cast<std::size_t>(b.bottom - b.top) * 4 * ratio * ratio;
  EXPECT_LE(manager->GetImageCacheBytes(), before + shown + 64u * 1024u);
  // Makes sure the limit above means something: decoded in full the picture takes 30,720,000
  // bytes, and the board's share has to be below a quarter of that.
  EXPECT_LT(shown, 3200u * 2400u * 4u / 4);
}

TEST_F(BoardTest, MissingPageRunsTheAnimationUntilItArrives) {
  AddDoc("0003", "lesson.pptx", 800, 600);
  board->OpenPage("00030005", Url("00030005"));
  EXPECT_TRUE(board->GetLoading()->IsRunning());
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00030005")); }));
  EXPECT_FALSE(board->GetLoading()->IsRunning());
  // The following page is requested as well once a missing page has been downloaded, not only when
  // the page came from the cache.
  ASSERT_TRUE(uitest::PumpUntil([&] { return Requested("/0003/0006.png") == 1; }));
  EXPECT_EQ(board->GetImageRect().right, 800);
}

TEST_F(BoardTest, ALatePictureOfAnEarlierPageIsNeverShown) {
  AddDoc("0004", "lesson.pptx", 800, 600);
  // Page 7 is held back by the server, so page 9, opened later, is answered first.
  home.Hold(7);
  board->OpenPage("00040007", Url("00040007"));
  board->OpenPage("00040009", Url("00040009"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00040009")); }));
  home.Release();
  // The late picture is not thrown away: it still goes into the cache, but not onto the board.
  ASSERT_TRUE(uitest::PumpUntil([&] { return fs::exists(CacheFile("00040007")); }));
  // The condition is never met, so this just runs the message loop for a while and gives a wrong
  // page turn the time to happen.
  uitest::PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(Shows(CacheFile("00040009")));
  EXPECT_EQ(board->GetCurrentPageKey(), "00040009");
}

TEST_F(BoardTest, APageThatIsNoPictureShowsTheErrorPictureAndIsNotCached) {
  DocRecord doc = AddDoc("0005", "broken.pdf", 800, 600);
  doc.pageUrl = home.BrokenTemplate();
  // Adding the record again under its number replaces the address, so the server now answers with
  // something that is no picture.
  CData::Instance().AddDoc(doc);
  board->OpenPage("00050001", Url("00050001"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return board->GetBkImage() == L"WhiteBoardError.png"; }));
  // Bytes that are no picture must not stay in the cache, where the next visit would take them for
  // the page.
  EXPECT_FALSE(fs::exists(CacheFile("00050001")));
  EXPECT_FALSE(board->GetLoading()->IsRunning());
}

// Damaged or emptied on disk, a cached page is fetched again once; a page that fails again
// after that shows the error picture instead of a blank board.
TEST_F(BoardTest, ADamagedCachedPageIsFetchedAgainOnceThenShowsTheError) {
  AddDoc("0008", "lesson.pptx", 800, 600);
  // Two kinds of damage: a file that begins like a PNG but holds none, and, on the next line, a
  // file created without any content.
  std::ofstream(CacheFile("00080001"), std::ios::binary) << "\x89PNG random bytes, no picture";
  std::ofstream(CacheFile("00080002"), std::ios::binary);
  for (const std::string key : {"00080001", "00080002"}) {
    SCOPED_TRACE(key);
    board->OpenPage(key, Url(key));
    // The damaged file and the good one have the same path, so the name alone could match too
    // early. The wait therefore also asks for the animation to have stopped.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile(key)) && !board->GetLoading()->IsRunning(); }));
    // The eighth character is the page digit: key 00080001 gives /0008/0001.png. A count of 1
    // shows that the page was fetched again, and only once.
    EXPECT_EQ(Requested("/0008/000" + key.substr(7) + ".png"), 1);
    EXPECT_EQ(board->GetImageRect().right, 800);
  }

  DocRecord broken = AddDoc("0009", "broken.pptx", 800, 600);
  broken.pageUrl = home.BrokenTemplate();
  CData::Instance().AddDoc(broken);
  // Here the replacement from the server is broken as well, so the second failure has to end in
  // the error picture and not in another fetch.
  std::ofstream(CacheFile("00090001"), std::ios::binary) << "damaged";
  board->OpenPage("00090001", Url("00090001"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return board->GetBkImage() == L"WhiteBoardError.png"; }));
  EXPECT_FALSE(fs::exists(CacheFile("00090001")));
  EXPECT_FALSE(board->GetLoading()->IsRunning());
}

// A page the data folder cannot take is shown from the downloaded bytes: its own size on
// the board, the cache file absent, and the student told once which folder failed.
void BoardTest::ExpectShownFromMemory(const std::string& key, int width) {
  SCOPED_TRACE(key);
  board->OpenPage(key, Url(key));
  // The board names its picture after the cache file even when the bytes come from memory, so the
  // name matches although the next check finds no such file.
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile(key)) && !board->GetLoading()->IsRunning(); }));
  EXPECT_FALSE(fs::exists(CacheFile(key)));
  EXPECT_EQ(board->GetImageRect().right, width);
  // The board takes the proportions of the new picture only when it is laid out, so this has to
  // come before its position is read.
  window.GetPaintManagerUI().UpdateLayout();
  const RECT& b = board->GetPos();
  EXPECT_TRUE(IsColor(Snapshot(), (b.left + b.right) / 2, (b.top + b.bottom) / 2, 0xFFFFFF));
}

TEST_F(BoardTest, PagesADiskThatIsFullCannotStoreAreShownFromMemoryAndTheStudentIsToldOnce) {
  std::vector<std::wstring> boxes;
  board->SetMessageBox([&](const std::wstring& text) { boxes.push_back(text); });
  AddDoc("0010", "lesson.pptx", 640, 480);
  // A page goes to its file through "<file>.part": there, every write fails with ENOSPC.
  for (const char* key : {"00100001", "00100002", "00100003"})
    fs::create_symlink("/dev/full", CacheFile(key) + ".part");
  // Opening page 1 also fetches page 2 ahead, which is why page 2 was given a failing file too.
  // Several pages fail this way, and still only one message may appear.
  ExpectShownFromMemory("00100001", 640);
  ExpectShownFromMemory("00100003", 640);
  ASSERT_EQ(boxes.size(), 1u);
  std::wstring folder = fs::path(CacheFile("00100001")).parent_path().wstring();
  EXPECT_EQ(boxes[0], L"磁盘空间已满，课件页面无法保存到数据文件夹 " + folder + L"，页面只在本次显示。");
}

TEST_F(BoardTest, PagesADataFolderThatCannotBeWrittenRefusesAreShownFromMemoryAndTheStudentIsToldOnce) {
  std::vector<std::wstring> boxes;
  board->SetMessageBox([&](const std::wstring& text) { boxes.push_back(text); });
  AddDoc("0011", "lesson.pptx", 720, 540);
  // A file where the page folder should be refuses every page, to root as well.
  fs::path folder = fs::path(CacheFile("00110001")).parent_path();
  fs::path kept = folder.string() + ".kept";
  // The real folder is moved aside first, because a plain file can take its name only when the
  // name is free. Nothing can then be created below that path.
  fs::rename(folder, kept);
  std::ofstream(folder) << "not a folder";
  // Puts the folder back even when an assertion leaves the test early, so later tests find a
  // usable cache. The plain file has to be removed first, since a folder cannot be renamed onto
  // it.
  struct Restore {
    fs::path folder, kept;
    ~Restore() {
      fs::remove(folder);
      fs::rename(kept, folder);
    }
  } restore{folder, kept};
  ExpectShownFromMemory("00110001", 720);
  // Waits for the fetch ahead of page 2 before moving on, so its failure to be stored belongs to
  // this test too.
  ASSERT_TRUE(uitest::PumpUntil([&] { return Requested("/0011/0002.png") == 1; }));
  ExpectShownFromMemory("00110005", 720);
  ASSERT_EQ(boxes.size(), 1u);
  // The text differs from the one for a full disk, so the cause of the failure has to reach the
  // message.
  EXPECT_EQ(boxes[0], L"数据文件夹 " + folder.wstring() + L" 无法写入，课件页面无法保存，页面只在本次显示。");
}

TEST_F(BoardTest, FitAndDocumentModeFollowTheDocumentKind) {
  AddDoc("0006", "slides.pptx", 1600, 900);
  board->OpenPage("00060001", Url("00060001"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00060001")); }));
  window.GetPaintManagerUI().UpdateLayout();
  EXPECT_TRUE(board->IsFitMode());
  // The same 970 by 545 as in the layout test above, now reached through a downloaded page in a
  // real window.
  EXPECT_EQ(board->GetWidth(), 970);
  EXPECT_EQ(board->GetHeight(), 545);

  AddDoc("0007", "book.pdf", 1000, 1414);
  board->OpenPage("00070001", Url("00070001"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00070001")); }));
  window.GetPaintManagerUI().UpdateLayout();
  // A second pass is needed because the tall page brings a scroll bar, and the board then has to
  // be fitted to the narrower room.
  window.GetPaintManagerUI().UpdateLayout();
  EXPECT_FALSE(board->IsFitMode());
  EXPECT_LE(board->GetWidth(), 949);
  EXPECT_GE(board->GetWidth(), 949 - 20);  // the parent's scroll bar takes its room
  // At a width of 949 the height is 949 * 1414 / 1000 = 1341. Two pixels of difference are allowed
  // for rounding.
  EXPECT_NEAR(board->GetHeight(), board->GetWidth() * 1414 / 1000, 2);
  EXPECT_GT(window.BoardParent()->GetScrollRange().cy, 0);
}

TEST_F(BoardTest, ShapesStayOnTheirSpotOfThePageInBothModes) {
  for (const char* name : {"shapes.pptx", "shapes.pdf"}) {
    AddDoc("0008", name, 800, 600);
    ShapeRecord rect = Shape(2, 400, 300, 100, 100, {}, 0x0000FF, 3);
    rect.pageKey = "00080001";
    // Both rounds use the same page key, so the shape stored in the first round is removed before
    // the second stores its own.
    CData::Instance().ClearPageShapes("00080001");
    CData::Instance().StoreShape(rect);
    board->OpenPage("00080001", Url("00080001"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00080001")) && board->GetShapeCount() == 1; }));
    window.GetPaintManagerUI().UpdateLayout();
    const RECT& b = board->GetPos();
    // The scale is taken from the board as laid out, so the same probes work in fit and document
    // mode. They look at the frame just inside the left edge, the hollow middle, and the page just
    // outside.
    double sx = (b.right - b.left) / 800.0, sy = (b.bottom - b.top) / 600.0;
    QImage shot = Snapshot();
    int left = static_cast<int>(b.left + 400 * sx), top = static_cast<int>(b.top + 300 * sy);
    EXPECT_TRUE(IsColor(shot, left + 1, top + static_cast<int>(50 * sy), 0x0000FF)) << name;
    EXPECT_FALSE(IsColor(shot, left + static_cast<int>(50 * sx), top + static_cast<int>(50 * sy), 0x0000FF)) << name;
    EXPECT_FALSE(IsColor(shot, left - 3, top + static_cast<int>(50 * sy), 0x0000FF)) << name;
  }
}

TEST_F(BoardTest, ShapeOperationsAddReplaceRemoveAndClear) {
  AddDoc("0010", "ops.pptx", 800, 600);
  // An empty address gives the blank board without a download; shape operations need only the page
  // key to match.
  board->OpenPage("00100001", "");
  ShapeRecord line = Shape(1, 10, 10, 100, 100, {{0, 0}, {1, 1}});
  line.pageKey = "00100001";
  line.shapeId = "a";
  ASSERT_TRUE(board->ApplyShape(line));
  ShapeRecord other = line;
  other.pageKey = "00100002";
  // An operation for another page, like the unknown one below, returns null and leaves the shapes
  // on the board alone.
  EXPECT_FALSE(board->ApplyShape(other));
  ShapeRecord odd = line;
  odd.operation = "shapeRotate";
  EXPECT_FALSE(board->ApplyShape(odd));
  EXPECT_EQ(board->GetShapeCount(), 1);

  // A stroke drawn in pieces: every piece replaces the shape with more points.
  ShapeRecord stroke = Shape(3, 0, 0, 400, 300, {{0, 0}, {0.1f, 0.1f}});
  stroke.pageKey = "00100001";
  stroke.shapeId = "b";
  board->ApplyShape(stroke);
  for (int piece = 2; piece <= 10; ++piece) {
    // The two change operations take turns, since both have to replace the shape with the same id
    // and not add another.
    stroke.operation = piece % 2 ? "shapePropertiesChange" : "shapePositionSizeRotationChange";
    stroke.points.push_back({piece / 10.0f, piece / 10.0f});
    board->ApplyShape(stroke);
  }
  EXPECT_EQ(board->GetShapeCount(), 2);
  int points = 0;
  for (int i = 0; i < board->GetCount(); ++i)
    if (board->GetItemAt(i)->GetUserData() == L"b")
      points = static_cast<int>(static_cast<CDrawControl*>(board->GetItemAt(i))->Record().points.size());
  // Two points at the start and one more from each of the nine pieces 2 to 10.
  EXPECT_EQ(points, 11);

  ShapeRecord removal = line;
  removal.operation = "shapeRemove";
  board->ApplyShape(removal);
  EXPECT_EQ(board->GetShapeCount(), 1);
  ShapeRecord fresh = line;
  fresh.shapeId = "c";
  fresh.operation = "shapePositionSizeRotationChange";  // unknown id: simply added
  EXPECT_TRUE(board->ApplyShape(fresh));
  board->ClearPage("00100002");
  // Shapes b and c are left, and clearing another page must not touch them.
  EXPECT_EQ(board->GetShapeCount(), 2);
  board->ClearPage("00100001");
  EXPECT_EQ(board->GetShapeCount(), 0);
}

// A moved shape of any kind repaints where it was and where it is, not the page: and what
// the window then shows is what a full repaint of every shape shows.
TEST_F(BoardTest, AMovedShapeRepaintsOnlyItsOldAndNewPlaceAndLooksAsAFullRepaint) {
  const std::string key = "00120001";
  AddDoc("0012", "moves.pptx", 800, 600);
  CData::Instance().ClearPageShapes(key);
  // A crowd of every kind over the page, so the repainted part cuts through neighbours.
  for (int i = 0; i < 90; ++i) {
    // The kinds take turns, 15 shapes of each. The remainders spread the corners over 10 to 629
    // across and 10 to 429 down, so shapes overlap often.
    ShapeRecord s = Shape(1 + i % 6, static_cast<float>(10 + i * 37 % 620), static_cast<float>(10 + i * 53 % 420), 90, 70,
                          {{0, 0}, {1, 1}, {0.2f, 0.7f}}, 0x1E90FF ^ (i * 0x0F0F0F), 1 + i % 12);
    s.pageKey = key;
    s.shapeId = "n" + std::to_string(i);
    s.textMarkup = "<FONT SIZE=\"30\" COLOR=\"#208040\" ><P>crowd " + std::to_string(i) + "</P></FONT>";
    CData::Instance().StoreShape(s);
  }
  board->OpenPage(key, "");
  // Checked right after OpenPage: the stored shapes are put on the board within that call.
  ASSERT_EQ(board->GetShapeCount(), 90);
  const int kPenLineWidth = 8;
  for (unsigned kind = 1; kind <= 6; ++kind) {
    ShapeRecord moving = Shape(kind, 300, 220, 100, 100, {{0, 0}, {1, 0.6f}, {0.3f, 1}}, 0xC02020, kPenLineWidth);
    moving.pageKey = key;
    moving.shapeId = "moving";
    moving.textMarkup = "<FONT SIZE=\"36\" COLOR=\"#c02020\" ><P>moving text</P></FONT>";
    CControlUI* shape = board->ApplyShape(moving);
    ASSERT_TRUE(shape) << kind;
    // Paints whatever is still outstanding before the watcher starts, as it would otherwise be
    // counted as caused by the move.
    Snapshot();
    uitest::PumpPending();
    // A copy, because the next ApplyShape replaces the control and the old pointer must not be
    // used after it.
    RECT before = shape->GetPos();

    CPaintWatcher watcher(window);
    moving.operation = "shapePositionSizeRotationChange";
    moving.x += 70;
    moving.y += 30;
    shape = board->ApplyShape(moving);
    ASSERT_TRUE(shape) << kind;
    // The window paints later from its message loop, not inside ApplyShape, so the test has to
    // wait for the first paint.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !watcher.painted.isEmpty(); })) << kind;
    uitest::PumpPending();
    // Line width 8 gives pen 7, so 7 + 18 = 25 pixels are allowed around both places. Strokes and
    // arrow heads may reach beyond the shape's box.
    QRect allowed = Around(before, shape->GetPos(), CDraw::PenWidthFor(kPenLineWidth) + 18);
    EXPECT_TRUE((watcher.painted - allowed).isEmpty())
        << "kind " << kind << ": painted " << watcher.painted.boundingRect().width() << "x"
        << watcher.painted.boundingRect().height() << " beyond " << allowed.width() << "x" << allowed.height();

    // Taken before NeedUpdate, so it shows the result of the partial repaint. The two pictures
    // must match in every pixel, which reveals a neighbour that was cut off or drawn twice.
    QImage partial = Snapshot();
    board->NeedUpdate();  // every shape drawn again
    QImage full = Snapshot();
    EXPECT_TRUE(partial == full) << "kind " << kind;

    // Every kind has to start from the same crowd of 90.
    moving.operation = "shapeRemove";
    board->ApplyShape(moving);
    EXPECT_EQ(board->GetShapeCount(), 90);
  }
}

// A stroke across the page, drawn in pieces, repaints each newest piece and not the page.
TEST_F(BoardTest, AStrokeDrawnInPiecesRepaintsOnlyItsNewestPiece) {
  AddDoc("0014", "stroke.pptx", 800, 600);
  CData::Instance().ClearPageShapes("00140001");
  board->OpenPage("00140001", "");
  for (int i = 0; i < 40; ++i) {
    ShapeRecord s = Shape(2 + i % 2, static_cast<float>(i * 19 % 700), static_cast<float>(i * 29 % 500), 80, 60,
                          {{0, 0}, {1, 1}}, 0x208040, 3);
    s.pageKey = "00140001";
    s.shapeId = "n" + std::to_string(i);
    board->ApplyShape(s);
  }
  ShapeRecord stroke = Shape(3, 20, 20, 760, 560, {{0, 0}, {0.02f, 0.03f}}, 0xC02020, 8);
  stroke.pageKey = "00140001";
  stroke.shapeId = "stroke";
  CControlUI* path = board->ApplyShape(stroke);
  ASSERT_TRUE(path);
  // Line width 8 gives pen 7, so the reach is 2 * 7 + 2 = 16 pixels around the newest piece.
  long reach = 2 * CDraw::PenWidthFor(8) + 2;
  for (int piece = 2; piece < 12; ++piece) {
    Snapshot();
    uitest::PumpPending();
    // Copied, because `path` is replaced further down. The stroke's box stays the same for all
    // pieces, so positions worked out from it remain valid.
    const RECT box = path->GetPos();
    // Turns a point given as fractions of the box into a position in the window. Only left and top
    // are filled in; the caller builds its rectangles from those two.
    auto at = [&](const ShapeRecord::Point& p) {
      return RECT{box.left + static_cast<long>(p.x * (box.right - box.left)),
                  box.top + static_cast<long>(p.y * (box.bottom - box.top)), 0, 0};
    };
    RECT from = at(stroke.points.back());
    // The stroke runs to the right in steps of 1/11 while its height goes through 1, 0 and 0.5.
    // Each piece is thus much smaller than the stroke's box, and repainting the whole box would be
    // noticed.
    stroke.points.push_back({piece / 11.0f, (piece % 3) / 2.0f});
    RECT to = at(stroke.points.back());
    CPaintWatcher watcher(window);
    stroke.operation = "shapePropertiesChange";
    path = board->ApplyShape(stroke);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !watcher.painted.isEmpty(); }));
    uitest::PumpPending();
    // Both ends are passed as rectangles without extent. The extra pixel takes up the rounding of
    // positions.
    QRect allowed = Around(RECT{from.left, from.top, from.left, from.top}, RECT{to.left, to.top, to.left, to.top}, reach + 1);
    EXPECT_TRUE((watcher.painted - allowed).isEmpty()) << "piece " << piece;
  }
  // After all the partial repaints the window must still look exactly as when every shape is drawn
  // anew.
  QImage partial = Snapshot();
  board->NeedUpdate();
  EXPECT_TRUE(partial == Snapshot());
}

TEST_F(BoardTest, EmptySourceShowsTheBlankBoardWithTheStoredShapes) {
  ShapeRecord text = Shape(4, 100, 100, 0, 0, {});
  text.pageKey = "00010002";
  text.textMarkup = "<FONT SIZE=\"40\" COLOR=\"#ff0000\" ><P>hi</P></FONT>";
  CData::Instance().StoreShape(text);
  board->OpenPage("00010002", "");
  EXPECT_EQ(board->GetBkImage(), L"WhiteBoard.png");
  EXPECT_EQ(board->GetShapeCount(), 1);
  board->OpenPage("00010003", "");
  // Page 00010003 has no stored shapes, so the text of the page before must have left the board.
  EXPECT_EQ(board->GetShapeCount(), 0);
}

TEST_F(BoardTest, LaserAndScrollFollowTheTeacher) {
  board->OpenPage("00010001", "");
  window.GetPaintManagerUI().UpdateLayout();
  board->ShowLaser(0.5f, 0.5f, true);
  window.GetPaintManagerUI().UpdateLayout();
  const RECT& b = board->GetPos();
  ASSERT_TRUE(board->GetLaser());
  EXPECT_TRUE(board->GetLaser()->IsVisible());
  // The laser's top left corner, not its centre, is put on the given fraction of the board.
  EXPECT_EQ(board->GetLaser()->GetPos().left, b.left + (b.right - b.left) / 2);
  EXPECT_EQ(board->GetLaser()->GetPos().top, b.top + (b.bottom - b.top) / 2);
  EXPECT_EQ(board->GetLaser()->GetWidth(), 12);
  board->ShowLaser(0.5f, 0.5f, false);
  EXPECT_FALSE(board->GetLaser()->IsVisible());

  AddDoc("0011", "long.pdf", 600, 2400);
  board->OpenPage("00110001", Url("00110001"));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Shows(CacheFile("00110001")); }));
  window.GetPaintManagerUI().UpdateLayout();
  window.GetPaintManagerUI().UpdateLayout();
  CContainerUI* parent = window.BoardParent();
  long range = parent->GetScrollRange().cy;
  ASSERT_GT(range, 100);
  // A scroll position sent for another page is ignored, even though the number of its document is
  // the same.
  board->ScrollToPercent("00119999", 50);
  EXPECT_EQ(parent->GetScrollPos().cy, 0);  // another page's scroll
  board->ScrollToPercent("00110001", 50);
  EXPECT_EQ(parent->GetScrollPos().cy, 50 * range / 100);
  long half = parent->GetScrollPos().cy;
  board->ScrollToPercent("00110001", 50 + static_cast<int>(1000 / range));  // within the dead band
  EXPECT_EQ(parent->GetScrollPos().cy, half);
}

TEST_F(BoardTest, LocalPdfIsPreviewedAndABrokenOneReportsFailure) {
  fs::path pdf = home.Home().Root() / "mine.pdf";
  {
    QPdfWriter writer(QString::fromStdString(pdf.string()));
    QPainter painter(&writer);
    // The square covers only the top left part of the page, so one probe below finds red and the
    // one near the opposite corner must not.
    painter.fillRect(QRect(0, 0, 3000, 3000), Qt::red);
    writer.newPage();
    writer.newPage();
  }
  int failures = 0;
  board->SetLocalFailure([&] { ++failures; });
  DocRecord doc;
  ASSERT_TRUE(CData::Instance().AddLocalDocFile(pdf.string(), doc));
  std::string key = doc.number + "0001";
  board->OpenPage(key, CData::Instance().GetLocalPageFile(key));
  COfficePreviewHost* preview = board->GetPreview();
  // The count of 3 is the first page and the two added by newPage; it is known only after a worker
  // has read the file.
  ASSERT_TRUE(uitest::PumpUntil([&] { return preview->IsVisible() && preview->GetPageCount() == 3; }));
  window.GetPaintManagerUI().UpdateLayout();
  QImage shot = Snapshot();
  const RECT& page = preview->GetItemAt(0)->GetPos();
  EXPECT_TRUE(IsColor(shot, page.left + 40, page.top + 40, 0xFF0000));  // inside the writer's margins
  EXPECT_FALSE(IsColor(shot, page.right - 40, page.bottom - 40, 0xFF0000));
  EXPECT_EQ(failures, 0);

  fs::path broken = home.Home().Root() / "broken.pdf";
  // The file has a PDF header but no content, so it is accepted as a local document and fails only
  // when the preview tries to read it.
  std::ofstream(broken) << "%PDF-1.4 truncated";
  DocRecord bad;
  ASSERT_TRUE(CData::Instance().AddLocalDocFile(broken.string(), bad));
  std::string badKey = bad.number + "0001";
  board->OpenPage(badKey, CData::Instance().GetLocalPageFile(badKey));
  ASSERT_TRUE(uitest::PumpUntil([&] { return failures == 1; }));
  // The preview of the earlier document must be closed and hidden as well, not left standing in
  // place of the broken one.
  EXPECT_FALSE(preview->IsVisible());
  EXPECT_FALSE(preview->IsOpen());
}
