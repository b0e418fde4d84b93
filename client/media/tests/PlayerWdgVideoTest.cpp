// A video file played by the media player plugin into a player control, judged by the
// window's picture: the plugin (real libvlc) delivers its pictures to the control's display
// window, which paints them in its own rectangle and shows its background when they stop.
#include "CPlayerWdg.h"
#include "CinevoPlugin.h"
#include "MediaFiles.h"
#include "TempDataDir.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class CVideoWnd : public WindowImplBase {
public:
  std::wstring GetWindowClassName() const override { return L"VideoWnd"; }
  std::wstring GetSkinFile() override { return L"Video.xml"; }
  CControlUI* CreateControl(const std::wstring& cls) override { return cls == L"CPlayerWdg" ? new CPlayerWdg : nullptr; }
};

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }
bool IsBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 70 && qGreen(p) < 70; }
bool IsBackground(QRgb p) { return p == qRgb(0x20, 0xA0, 0x20); }

class PlayerWdgVideoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(cinevotest::Plugin().error, "");
    cinevotest::WriteColourY4m(m_dir.Root() / "clip.y4m", 160, 120, 2.0);
    // The control sits off the window's corner, 2:1 in a 4:3 video: the picture must fill
    // the 4:3 area in its middle and leave the rest of the control to its background.
    testsupport::WriteFile(m_dir.Root() / "Video.xml",
                           "<Window size=\"400,260\"><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\" "
                           "inset=\"30,20,30,20\"><CPlayerWdg name=\"player\" width=\"320\" height=\"160\" "
                           "bkcolor=\"#FF20A020\"/></VerticalLayout></Window>");
    CPaintManagerUI::SetResourcePath(m_dir.Root().wstring());
    ASSERT_NE(m_wnd.Create(nullptr, L"video", UI_WNDSTYLE_FRAME, 0, 0, 0, 400, 260), nullptr);
    m_wnd.ShowWindow(true);
    ASSERT_TRUE(uitest::PumpUntil([&] { return m_wnd.FindControl(L"player") != nullptr; }));
    m_player = static_cast<CPlayerWdg*>(m_wnd.FindControl(L"player"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return m_player->GetPos().right - m_player->GetPos().left == 320; }));
    m_player->SetAspectRatio(CPlayerWdg::kRatio4x3);
    m_player->SetPos(m_player->GetPos());
    m_player->ShowDisplay(true);
  }
  void TearDown() override {
    m_plugin.reset();
    if (m_wnd.GetHWND())
      m_wnd.DestroyWindow();
    uitest::PumpPending();
  }

  QImage Shot() {
    std::string path = (m_dir.Root() / "shot.png").string();
    if (!uitest::SaveWindowPng(m_wnd, path))
      return QImage();
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }

  // The clip's halves fill the video area up to its edges, and nothing of them is outside it.
  bool ShowsTheClipInItsArea(const QImage& shot) {
    RECT a = m_player->GetDisplayPos();
    RECT c = m_player->GetPos();
    int band = static_cast<int>(a.top + (a.bottom - a.top) * 3 / 4);
    int middle = static_cast<int>((a.left + a.right) / 2);
    return IsRed(shot.pixel(a.left + 1, a.top + 1)) && IsRed(shot.pixel(middle - 3, band - 3)) &&
           IsBlue(shot.pixel(middle + 3, a.top + 1)) && IsBlue(shot.pixel(a.right - 2, band - 3)) &&
           IsBackground(shot.pixel(c.left + 1, c.top + 1)) && IsBackground(shot.pixel(a.left - 2, a.top + 1)) &&
           IsBackground(shot.pixel(a.right + 1, band - 3)) && IsBackground(shot.pixel(c.right - 2, c.bottom - 2));
  }
  bool ShowsOnlyBackground(const QImage& shot) {
    RECT a = m_player->GetDisplayPos();
    for (int y = a.top; y < a.bottom; y += 4)
      for (int x = a.left; x < a.right; x += 4)
        if (!IsBackground(shot.pixel(x, y)))
          return false;
    return true;
  }
  // The lowest quarter of the video area, where the bar moves.
  QImage Band(const QImage& shot) {
    RECT a = m_player->GetDisplayPos();
    int top = static_cast<int>(a.top + (a.bottom - a.top) * 3 / 4 + 2);
    return shot.copy(QRect(a.left, top, a.right - a.left, a.bottom - top - 1));
  }

  testsupport::TempDataDir m_dir;
  CVideoWnd m_wnd;
  CPlayerWdg* m_player = nullptr;
  cinevotest::PlayerPtr m_plugin{nullptr, nullptr};
};

TEST_F(PlayerWdgVideoTest, APlayedFileShowsInTheControlsAreaMovesAndLeavesTheBackgroundAtItsEnd) {
  RECT area = m_player->GetDisplayPos();
  ASSERT_EQ(area.right - area.left, 213) << "4:3 in the 320 x 160 control";
  ASSERT_TRUE(ShowsOnlyBackground(Shot()));
  m_plugin = cinevotest::Plugin().NewPlayer();
  m_plugin->SetVideoWindow(m_player->GetDisplayWindow());
  ASSERT_TRUE(m_plugin->PlayOnce({(m_dir.Root() / "clip.y4m").string()}));
  QImage shot;
  // libvlc's start in a sanitized build on a busy machine takes its time.
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsTheClipInItsArea(shot = Shot()); }, 60000));
  QImage band = Band(shot);
  EXPECT_TRUE(uitest::PumpUntil([&] { return Band(shot = Shot()) != band; })) << "the picture moves";
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsOnlyBackground(Shot()); })) << "the end shows the background";
}

TEST_F(PlayerWdgVideoTest, StoppingLeavesTheBackgroundAndAPlayerWithoutTheWindowDrawsNothingThere) {
  m_plugin = cinevotest::Plugin().NewPlayer();
  m_plugin->SetVideoWindow(m_player->GetDisplayWindow());
  ASSERT_TRUE(m_plugin->PlayLoop({(m_dir.Root() / "clip.y4m").string()}));
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsTheClipInItsArea(Shot()); }, 60000));
  m_plugin->Stop();
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsOnlyBackground(Shot()); }));
  std::uint64_t frames = m_player->FrameCount();
  cinevotest::PlayerPtr other = cinevotest::Plugin().NewPlayer();
  other->SetVideoWindow(m_player->GetDisplayWindow() + 1000);
  ASSERT_TRUE(other->PlayOnce({(m_dir.Root() / "clip.y4m").string()}));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !other->IsPlaying(); }, 60000));
  EXPECT_EQ(m_player->FrameCount(), frames) << "another handle's pictures stay out of this control";
  EXPECT_TRUE(ShowsOnlyBackground(Shot()));
}

}  // namespace
