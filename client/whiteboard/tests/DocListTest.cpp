// The document list in a real window: entries, selection, page-state text, the page
// buttons, clicks on entries, whiteboard pages and the thumbnails fetched nearest first.
#include "BoardTestHome.h"
#include "BoardTestWindow.h"
#include "CData.h"
#include "CLabelUI.h"
#include "TextConv.h"
#include "UITestDriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a window and list of its own, while the home and CData are shared through their
// accessors. `list` belongs to the window and is looked up only once Open has succeeded.
class DocListTest : public ::testing::Test {
protected:
  void SetUp() override {
    home.Home();
    ASSERT_TRUE(window.Open());
    list = window.List();
  }
  void TearDown() override { window.DestroyWindow(); }

  // Replaces the content with pages 1 to `pages`, without picture paths. The layout at the end
  // gives the entries the positions that clicks need. Page n sits at index n - 1.
  void Fill(const std::string& number, int pages) {
    list->ClearList();
    list->SetDocument(number, pages);
    for (int page = 1; page <= pages; ++page)
      list->AddPage(page, L"");
    window.GetPaintManagerUI().UpdateLayout();
  }
  CContainerUI* Entry(int index) { return static_cast<CContainerUI*>(list->GetItemAt(index)); }
  CControlUI* Row(int index) { return Entry(index)->GetItemAt(0); }
  // A row holds the picture at 0 and the label at 1.
  CControlUI* Label(int index) { return static_cast<CContainerUI*>(Row(index))->GetItemAt(1); }
  // Whether the window shows the red of the test thumbnails in the middle of `picture`.
  bool ShowsRed(CControlUI* picture) {
    std::string path = (home.Home().Root() / "thumbs.png").string();
    uitest::SaveWindowPng(window, path);
    QImage shot(QString::fromStdString(path));
    RECT r = picture->GetPos();
    QRgb pixel = shot.pixel(static_cast<int>(r.left + r.right) / 2, static_cast<int>(r.top + r.bottom) / 2);
    // The thumbnails are filled with 0xCC3333: red 0xCC is above 0xB0 and green 0x33 below 0x50. A
    // white pixel fails on its green.
    return qRed(pixel) > 0xB0 && qGreen(pixel) < 0x50;
  }

  CBoardTestHome& home = CBoardTestHome::Get();
  CBoardTestWindow window;
  CDocListCtrl* list = nullptr;
};

}  // namespace

TEST_F(DocListTest, EntriesCarryTheirLabelsAndTheSelectionItsFrame) {
  Fill("0002", 5);
  ASSERT_EQ(list->GetCount(), 5);
  EXPECT_EQ(Label(3)->GetText(), L"第4页");
  EXPECT_EQ(Entry(0)->GetTag(), CDocListCtrl::kTagEntry);
  EXPECT_EQ(Entry(0)->GetFixedHeight(), 67);

  // Page 0 lies before the first page and ends up as page 1: index 0, text "1/5".
  list->SelectPage(0);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  EXPECT_EQ(list->GetPageStateText(), L"1/5");
  list->SelectPage(3);
  EXPECT_EQ(Row(0)->GetBorderColor(), 0u);
  EXPECT_EQ(Row(2)->GetBorderColor(), CDocListCtrl::kSelectedBorder);
  EXPECT_EQ(list->GetPageStateText(), L"3/5");
  // A page key is the document number followed by the page in four digits: "0002" and "0003". The
  // whiteboard's key keeps its own page while another document is listed.
  EXPECT_EQ(list->GetCurrentPageKey(), "00020003");
  EXPECT_EQ(list->GetWhiteboardPageKey(), "00010001");
}

TEST_F(DocListTest, PageButtonsStopAtTheEndsAndAskTheWindowForThePage) {
  Fill("0002", 3);
  list->SelectPage(1);
  list->PreviousPage();
  list->SelectPage(3);
  list->NextPage();
  // Commands reach the window through the message loop, so the pump gives a wrongly sent one the
  // chance to show up. The empty result also proves that SelectPage sends none.
  uitest::PumpPending();
  EXPECT_TRUE(window.commands.empty());
  list->PreviousPage();
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.commands.size() == 1; }));
  // Command 22 carries the wanted page: back from 3 gives 2, and forward again gives 3.
  EXPECT_EQ(window.commands[0], std::make_pair(22, 2));
  EXPECT_EQ(list->GetPageStateText(), L"2/3");
  list->NextPage();
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.commands.size() == 2; }));
  EXPECT_EQ(window.commands[1], std::make_pair(22, 3));
}

TEST_F(DocListTest, AClickOnAnEntryShowsItsPageOnce) {
  Fill("0002", 6);
  list->SelectPage(1);
  window.GetPaintManagerUI().UpdateLayout();
  ASSERT_TRUE(uitest::Click(Label(3)));
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.commands.size() == 1; }));
  EXPECT_EQ(window.commands[0], std::make_pair(22, 4));
  EXPECT_EQ(list->GetSelectedIndex(), 3);
  // The entry is already selected, so the second click must leave the count at one.
  ASSERT_TRUE(uitest::Click(Label(3)));
  uitest::PumpPending();
  EXPECT_EQ(window.commands.size(), 1u);
}

TEST_F(DocListTest, WhiteboardPagesGrowAndTheNewestIsSelected) {
  Fill("0001", 1);
  EXPECT_TRUE(list->IsWhiteboard());
  list->SetWhiteboardPageCount(3);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  EXPECT_EQ(list->GetWhiteboardPageKey(), "00010003");
  EXPECT_EQ(list->GetCurrentPageKey(), "00010003");
  // Setting the same count again must not append entries.
  list->SetWhiteboardPageCount(3);
  EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(DocListTest, ManyWaitingThumbnailsStartNearestTheCurrentPage) {
  Fill("0002", 30);
  for (int page = 1; page <= 30; ++page)
    list->AddThumbRequest(page, "", "");
  list->SelectPage(12);
  std::vector<int> left;
  for (const auto& request : list->GetPendingThumbs())
    left.push_back(request.page);
  // Of 30 requests 11 have left the waiting list: pages 12 - 5 = 7 to 12 + 5 = 17. The other 19
  // are pages 1 to 6 and 18 to 30.
  ASSERT_EQ(left.size(), 19u);
  for (int page : left)
    EXPECT_TRUE(page < 7 || page > 17) << page;

  // With 19 requests none stays waiting, not even page 19, which is far more than five pages from
  // page 1.
  Fill("0003", 19);
  for (int page = 1; page <= 19; ++page)
    list->AddThumbRequest(page, "", "");
  list->SelectPage(1);
  EXPECT_TRUE(list->GetPendingThumbs().empty());
}

// Thumbnails that are whole page pictures are kept at the size of their entry.
TEST_F(DocListTest, ThumbnailsKeepNoFullSizePicture) {
  list->ClearList();
  list->SetDocument("0005", 3);
  std::size_t before = window.GetPaintManagerUI().GetImageCacheBytes();
  std::vector<std::string> files;
  for (int page = 1; page <= 3; ++page) {
    files.push_back((home.Home().Root() / ("big-thumb" + std::to_string(page) + ".png")).string());
    // The temporary stream closes at the end of the statement, so the picture is complete on disk
    // before AddPage names it.
    std::ofstream(files.back(), std::ios::binary) << CBoardTestHome::PngOf(1600, 1200, 0xCC3333);
    list->AddPage(page, Utf8ToWide(files.back()));
  }
  window.GetPaintManagerUI().UpdateLayout();
  CControlUI* picture = static_cast<CContainerUI*>(Row(2))->GetItemAt(0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsRed(picture); }));
  // A full picture takes 1600 * 1200 * 4 = 7,680,000 bytes. All three thumbnails together must
  // stay below a quarter of that, 1,920,000, so even one kept at full size fails. The difference
  // is unsigned: a cache that shrank below `before` would wrap to a huge number and fail too.
  EXPECT_LT(window.GetPaintManagerUI().GetImageCacheBytes() - before, 1600u * 1200u * 4u / 4);
}

// A thumbnail's file lands before the message that its download ended: a paint between the
// two must not decode the whole page picture on the window's thread either.
TEST_F(DocListTest, AThumbnailPaintedBeforeItsDownloadIsReportedIsKeptSmall) {
  list->ClearList();
  list->SetDocument("0006", 1);
  std::string file = (home.Home().Root() / "landing-thumb.png").string();
  // The path is listed while the file does not exist yet. No thumbnail request is added either, so
  // the picture has to appear without an arrival message.
  list->AddPage(1, Utf8ToWide(file));
  window.GetPaintManagerUI().UpdateLayout();
  std::size_t before = window.GetPaintManagerUI().GetImageCacheBytes();
  std::ofstream(file, std::ios::binary) << CBoardTestHome::PngOf(1600, 1200, 0xCC3333);
  CControlUI* picture = static_cast<CContainerUI*>(Row(0))->GetItemAt(0);
  picture->Invalidate();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsRed(picture); }));
  EXPECT_LT(window.GetPaintManagerUI().GetImageCacheBytes() - before, 1600u * 1200u * 4u / 4);
}

// A skin picture in the list (the whiteboard's blank page) is the board's picture too: the
// list must not make it a thumbnail-sized one, also when it is decoded again later.
TEST_F(DocListTest, ASkinPictureInTheListKeepsItsFullSize) {
  CPaintManagerUI& pm = window.GetPaintManagerUI();
  SIZE natural{};
  ASSERT_TRUE(pm.GetImageSize(L"WhiteBoard.png", natural));
  list->ClearList();
  list->SetDocument(CData::kWhiteboardDoc, 1);
  list->AddPage(1, L"WhiteBoard.png");
  pm.UpdateLayout();
  // Dropping the picture before `before` is measured forces a new decode, whose bytes then show up
  // in the difference.
  pm.RemoveImage(L"WhiteBoard.png");
  std::size_t before = pm.GetImageCacheBytes();
  // GetImageEx may give null at first, so it is asked again while events are pumped.
  ASSERT_TRUE(uitest::PumpUntil([&] { return pm.GetImageEx(L"WhiteBoard.png") != nullptr; }));
  // Here the bound is a lower one, four bytes for each pixel of the natural size. The cast makes
  // the whole product std::size_t.
  EXPECT_GE(pm.GetImageCacheBytes() - before, static_cast<std::size_t>(natural.cx) * natural.cy * 4);
}

TEST_F(DocListTest, ThumbnailsArriveAndErrorPagesAreDropped) {
  DocRecord doc;
  doc.number = "0004";
  doc.name = "thumbs.pdf";
  doc.pageCount = 2;
  doc.pageUrl = home.Template("0004", 160, 120);
  // The record comes first because GetPageUrl below is given only the key "00040001" and needs the
  // document's address template.
  CData::Instance().AddDoc(doc);
  fs::path folder = home.Home().Root();
  Fill("0004", 2);
  std::string good = (folder / "s1.png").string(), bad = (folder / "s2.png").string();
  list->AddThumbRequest(1, CData::Instance().GetPageUrl("00040001", true), good);
  // Putting "s/0002" in place of "xxxx" gives "/broken/s/0002.png", which the server answers with
  // status 404 and HTML.
  list->AddThumbRequest(2, home.BrokenTemplate().replace(home.BrokenTemplate().find("xxxx"), 4, "s/0002"), bad);
  list->SelectPage(1);
  // The failed download is reported as well, so the count reaches two. Waiting for both means the
  // missing file is a dropped one, not one still under way.
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.thumbnailsArrived == 2; }));
  EXPECT_TRUE(fs::exists(good));
  EXPECT_FALSE(fs::exists(bad));
}
