// The emoticon grid and picker against the skin's own list and pictures, the round trip of
// a picked emoticon through the wire format, and the bullet chat overlay's paths.
#include "CChatTestWnd.h"
#include "CFaceCtrl.h"
#include "CFaceSelDlg.h"
#include "CPaintManagerUI.h"
#include "CPopupLiteralDlg.h"
#include "ChatTestEnvironment.h"
#include "PubUtils.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The test run must set LUMORA_BIN_DIR, because a path can't be built from the null that getenv
// returns without it.
fs::path SkinFolder() { return fs::path(std::getenv("LUMORA_BIN_DIR")) / "DlgRes"; }

class EmoticonTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_wnd.Open()); }
  // The resource path is shared by the whole process, and some tests point it at a temporary
  // folder that goes away with them. Setting it back here lets the next test find the skin's
  // pictures.
  void TearDown() override {
    m_wnd.DestroyWindow();
    CPaintManagerUI::SetResourcePath(Utf8ToWide(SkinFolder().string() + "/"));
  }

  chattest::CChatTestWnd m_wnd;
};

TEST_F(EmoticonTest, TheSkinListNamesPicturesThatExistAndRoundTripThroughTheWire) {
  std::vector<std::wstring> faces = CFaceCtrl::ReadFaceList(L"face/", L"list.txt");
  ASSERT_GE(faces.size(), 24u);
  // A list longer than columns times rows would hold emoticons that have no cell to be picked
  // from.
  ASSERT_LE(faces.size(), static_cast<size_t>(CFaceCtrl::kColumns * CFaceCtrl::kRows));
  for (const std::wstring& face : faces) {
    EXPECT_TRUE(fs::exists(SkinFolder() / WideToUtf8(face))) << WideToUtf8(face);
    // Sent as a picture element under the picture base, shown again as the same skin picture.
    std::string wire = PubUtils::MakeFlexText(WideToUtf8(L"hi" + PubUtils::MakeFaceImgTag(face)));
    int seconds = 0;
    // The text before the picture is kept, and the picture comes back as the skin's relative path,
    // not as the address it was sent under.
    EXPECT_EQ(PubUtils::GetContentByFlexText(wire, seconds), L"hi<i " + face + L">") << wire;
  }
}

TEST_F(EmoticonTest, ListFilesAreReadByTheirLineBreaks) {
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "face" / "crlf.txt", "1.png\r\n2.png\r\n");
  testsupport::WriteFile(dir.Root() / "face" / "one.txt", "1.png");
  CPaintManagerUI::SetResourcePath(Utf8ToWide(dir.Root().string() + "/"));
  // The carriage return must not stay on the names, and the final line break must not add an empty
  // third one.
  EXPECT_EQ(CFaceCtrl::ReadFaceList(L"face/", L"crlf.txt"), (std::vector<std::wstring>{L"face/1.png", L"face/2.png"}));

  chattest::LogTail log;
  // A list without a single line break counts as invalid, even though it names one picture, and
  // gives no faces.
  EXPECT_TRUE(CFaceCtrl::ReadFaceList(L"face/", L"one.txt").empty());
  EXPECT_NE(log.Text().find("face config data invalid:1.png"), std::string::npos);
  EXPECT_TRUE(CFaceCtrl::ReadFaceList(L"face/", L"missing.txt").empty());
  EXPECT_NE(log.Text().find("load face config LoadZipFile failed: face/missing.txt"), std::string::npos);
}

TEST_F(EmoticonTest, PressesPickTheCellUnderThePointer) {
  CFaceSelDlg* picker = CFaceSelDlg::Open(m_wnd.GetHWND(), POINT{40, 400});
  ASSERT_NE(picker, nullptr);
  // The handle is kept because a pick closes the picker. From then on the test asks IsWindow about
  // the handle and leaves the picker pointer alone.
  HWND hwnd = picker->GetHWND();
  CFaceCtrl* grid = picker->Grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetWidth() > 0; }));
  const RECT& r = grid->GetPos();
  const long cell = CFaceCtrl::kCell;
  // The index is row * 8 + column, so column 7 of row 3 is 3 * 8 + 7 = 31. A ninth column or a
  // point left of the grid gives -1 and must not wrap into a neighbouring row.
  struct Case {
    POINT at;
    int index;
  } cases[] = {
      {{r.left + 5, r.top + 5}, 0},
      {{r.left + 5, r.top + cell + 5}, 8},
      {{r.left + 7 * cell + 5, r.top + 3 * cell + 5}, 31},
      {{r.left + 8 * cell + 5, r.top + 5}, -1},
      {{r.left - 1, r.top + 5}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid->HitTest(c.at), c.index) << c.at.x << "," << c.at.y;

  // A press on the first cell of the second row picks emoticon 8 and closes the picker.
  uitest::ClickAt(grid, POINT{5, cell + 5});
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(hwnd); }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !m_wnd.mainCommands.empty(); }));
  // The window records wParam * 1000 plus the index, so one number checks both the command and the
  // emoticon.
  EXPECT_EQ(m_wnd.mainCommands[0], CFaceSelDlg::kPickedCommand * 1000 + 8);
}

TEST_F(EmoticonTest, TheKeyboardPicksAndEscapeClosesThePicker) {
  CFaceSelDlg* picker = CFaceSelDlg::Open(m_wnd.GetHWND(), POINT{40, 400});
  ASSERT_NE(picker, nullptr);
  HWND hwnd = picker->GetHWND();
  CFaceCtrl* grid = picker->Grid();
  ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetWidth() > 0; }));
  // Right twice, Down, Up, Up past the top (it stays), Down: the cell under the third.
  for (WPARAM key : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_UP, VK_UP, VK_DOWN})
    uitest::PressKey(*picker, key);
  // The current cell goes 0, 1, 2 with the two Rights, 10 with Down, 2 with Up, stays 2 at the top
  // row, and ends at 10.
  EXPECT_EQ(grid->GetCurrent(), 10);
  uitest::PressKey(*picker, VK_RETURN);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(hwnd); }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !m_wnd.mainCommands.empty(); }));
  EXPECT_EQ(m_wnd.mainCommands[0], CFaceSelDlg::kPickedCommand * 1000 + 10);

  // The first pick must be forgotten, or the empty check after Escape would see it.
  m_wnd.mainCommands.clear();
  picker = CFaceSelDlg::Open(m_wnd.GetHWND(), POINT{40, 400});
  hwnd = picker->GetHWND();
  uitest::PumpPending();
  uitest::PressKey(*picker, VK_ESCAPE);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(hwnd); }));
  // A command posted while the picker closed would be delivered here, before the check that there
  // is none.
  uitest::PumpPending();
  EXPECT_TRUE(m_wnd.mainCommands.empty()) << "Escape picks nothing";
}

TEST_F(EmoticonTest, APressPastTheLastPicturePicksNothing) {
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "face" / "list.txt", "1.png\n2.png\n");
  CPaintManagerUI::SetResourcePath(Utf8ToWide(dir.Root().string() + "/"));
  // This grid belongs to no window, so SetPos gives it the area that HitTest works with.
  CFaceCtrl grid;
  grid.LoadConfig(L"face/", L"list.txt");
  grid.SetPos(RECT{0, 0, 289, 145});
  EXPECT_EQ(grid.GetFaceCount(), 2);
  EXPECT_EQ(grid.GetFacePath(1), L"face/2.png");
  EXPECT_EQ(grid.GetFacePath(2), L"");
  EXPECT_EQ(grid.HitTest(POINT{40, 5}), 1);
  // The point lies inside the grid, but its cell comes after the two pictures, so it counts as no
  // cell at all.
  EXPECT_EQ(grid.HitTest(POINT{80, 5}), -1);
}

TEST(OverlayTest, TextsFlyOnlyWithinTheLimitsAndTheOverlayIdlesWithoutThem) {
  // No fixture opens a window in this test, so the application has to exist before the overlay is
  // created.
  CPaintManagerUI::EnsureApplication();
  CPopupLiteralDlg overlay;
  ASSERT_TRUE(overlay.ShowOverlay(nullptr));
  EXPECT_FALSE(overlay.IsAnimating());

  overlay.AddFlyingText(L"看 <i face/3.png> 这里");
  // A text with a picture in it is not flown at all, not even its words.
  EXPECT_TRUE(overlay.Texts().empty());
  for (int i = 0; i < 31; ++i)
    overlay.AddFlyingText(L"弹幕 " + std::to_wstring(i));
  EXPECT_EQ(overlay.Texts().size(), 31u);  // the 31st is taken while 30 fly
  overlay.AddFlyingText(L"one too many");
  // The limit is checked before adding: with 30 flying one more gets in, with 31 the next is
  // refused.
  EXPECT_EQ(overlay.Texts().size(), 31u);
  EXPECT_TRUE(overlay.IsAnimating());
  EXPECT_EQ(overlay.Texts()[0].text, L"弹幕 0");
  // Tags are dropped but the words inside them stay, and escaped brackets turn into plain
  // characters without being taken for tags.
  EXPECT_EQ(CPopupLiteralDlg::PlainText(L"a &lt;b&gt; <c #FF0000>red</c> <a http://x>x</a>"), L"a <b> red x");

  // Texts that left the screen are dropped on the next frame; then the frames stop.
  overlay.Advance(GetTickCount() + 60000);
  // Advance was given a time one minute ahead, so the texts have crossed the screen without the
  // test waiting for it.
  EXPECT_TRUE(overlay.Texts().empty());
  ASSERT_TRUE(uitest::PumpUntil([&] { return !overlay.IsAnimating(); }));

  // Hiding keeps the texts; showing again starts empty.
  overlay.AddFlyingText(L"kept");
  overlay.HideOverlay();
  EXPECT_EQ(overlay.Texts().size(), 1u);
  EXPECT_FALSE(overlay.IsAnimating());
  overlay.ShowOverlay(nullptr);
  EXPECT_TRUE(overlay.Texts().empty());
  overlay.DestroyWindow();
}

}  // namespace
