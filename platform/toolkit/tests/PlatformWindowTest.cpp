// Menus, the tray icon, activation, the overlay and the render context.
#include "CFileDialog.h"
#include "CMenuWnd.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CTrayIcon.h"
#include "CWindowWnd.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WinMessages.h"

#include "TempDataDir.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// A plain window that records its messages; it paints through a callback.
class CRecordingWnd : public CWindowWnd {
public:
  std::wstring GetWindowClassName() const override { return L"RecordingWnd"; }
  CPaintManagerUI* GetPaintManager() override { return &pm; }
  // Each message is recorded before it is handled, so the record stays complete even when the
  // handling ends the window. WM_PAINT carries a pointer to the CRenderContext in wParam; with a
  // paint callback set, the callback draws and the default handling is skipped.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(QueuedMessage{uMsg, wParam, lParam});
    if (uMsg == WM_PAINT && paint) {
      paint(*reinterpret_cast<CRenderContext*>(wParam));
      return 0;
    }
    return DefWindowProc(uMsg, wParam, lParam);
  }
  // Needs an exact match of all three values and searches everything recorded since the window
  // object was made. Nothing clears the list, so a match may stem from an earlier step of the same
  // test.
  bool Got(UINT msg, WPARAM wParam, LPARAM lParam) const {
    for (const auto& m : messages)
      if (m.msg == msg && m.wParam == wParam && m.lParam == lParam)
        return true;
    return false;
  }
  struct QueuedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<QueuedMessage> messages;
  std::function<void(CRenderContext&)> paint;
  CPaintManagerUI pm;
};

class PlatformWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    ASSERT_NE(m_owner.Create(nullptr, L"owner", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200), nullptr);
  }
  void TearDown() override {
    // The window goes first, then the queue is pumped, so nothing left over from this test runs
    // during the next one. The resource path is static and would carry over as well, hence the
    // reset.
    m_owner.DestroyWindow();
    CPaintManagerUI::SetResourcePath(L"");
    uitest::PumpPending();
  }
  CRecordingWnd m_owner;
  testsupport::TempDataDir m_dir;
};

}  // namespace

TEST_F(PlatformWindowTest, MenuFromXmlPostsTheCommandToItsOwner) {
  testsupport::WriteFile(m_dir.Root() / "TrayMenu.xml",
                         "<Menu><MenuElement text=\"Switch\" command=\"102\"/><MenuElement separator=\"true\"/>"
                         "<MenuElement text=\"Off\" command=\"104\" enabled=\"false\"/>"
                         "<MenuElement text=\"More\"><MenuElement text=\"Exit\" command=\"103\"/></MenuElement></Menu>");
  CPaintManagerUI::SetResourcePath(m_dir.Root().wstring());
  CMenuWnd* menu = CMenuWnd::Show(m_owner.GetHWND(), L"TrayMenu.xml", POINT{200, 200}, CMenuWnd::Anchor::BottomRight);
  ASSERT_NE(menu, nullptr);
  // Only the top level is listed: the separator counts as an item with empty text, and Exit inside
  // More does not appear.
  EXPECT_EQ(menu->GetItemTexts(), (std::vector<std::wstring>{L"Switch", L"", L"Off", L"More"}));
  EXPECT_FALSE(menu->Activate(104)) << "disabled";
  EXPECT_FALSE(menu->Activate(999));
  // 103 belongs to Exit in the submenu, so the lookup has to go below the top level. The command
  // reaches the owner through the queue, which is why the test pumps before it can see it.
  EXPECT_TRUE(menu->Activate(103));
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_owner.Got(WM_MENU_COMMAND, 103, 0); }));

  toolkittest::CLogCatcher log;
  EXPECT_EQ(CMenuWnd::Show(m_owner.GetHWND(), L"NoMenu.xml", POINT{0, 0}), nullptr);
  EXPECT_EQ(log.Count("NoMenu.xml"), 1);
}

TEST_F(PlatformWindowTest, MenuTakesItsColoursFromTheSkin) {
  // The file sets hotbkcolor but no bkcolor, so the background can only come from the defaults,
  // while the hot colour is given in both places and shows which one wins.
  testsupport::WriteFile(m_dir.Root() / "DarkMenu.xml",
                         "<Menu hotbkcolor=\"#FF00A000\" textcolor=\"#FFFFFFFF\">"
                         "<MenuElement text=\"First\" command=\"1\"/><MenuElement text=\"Second\" command=\"2\"/></Menu>");
  CPaintManagerUI::SetResourcePath(m_dir.Root().wstring());
  // The owner skin's defaults colour the menu; the menu's own attributes come on top.
  m_owner.pm.AddDefaultAttributeList(L"Menu", L"bkcolor=\"#FF202830\" hotbkcolor=\"#FFFF0000\"");
  CMenuWnd* menu = CMenuWnd::Show(m_owner.GetHWND(), L"DarkMenu.xml", POINT{50, 50});
  ASSERT_NE(menu, nullptr);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return popup->isVisible(); }));
  QImage shot = popup->grab().toImage();
  // Sampled two pixels in from the bottom left corner, away from the item texts.
  EXPECT_EQ(shot.pixel(2, shot.height() - 2), 0xFF202830u) << "background from the defaults";
  // Hovering the first item paints it in the menu's own hot colour.
  auto* qmenu = qobject_cast<QMenu*>(popup);
  ASSERT_NE(qmenu, nullptr);
  // Making the action active stands in for the mouse. The picture has to be grabbed again
  // afterwards, as the first one shows no active item.
  qmenu->setActiveAction(qmenu->actions().front());
  shot = popup->grab().toImage();
  QRect first = qmenu->actionGeometry(qmenu->actions().front());
  // Three pixels inside the item at half its height: green 00A000 from the file, not the red
  // FF0000 of the defaults.
  EXPECT_EQ(shot.pixel(first.left() + 3, first.center().y()), 0xFF00A000u);
  menu->Close();
}

TEST_F(PlatformWindowTest, PostedPayloadsAreFreedOnceWhetherHandledOrDroppedWithTheWindow) {
  // Counts destructions through a reference, so the counter has to outlive every payload,
  // including those still queued.
  struct Counted {
    explicit Counted(int& freed) : freed(freed) {}
    ~Counted() { ++freed; }
    int& freed;
  };
  int freed = 0;
  // Each call makes one payload and hands its ownership to PostMessage, so freed must in the end
  // rise by exactly one per call, whatever the call returns.
  auto post = [&](HWND hwnd, WPARAM n) { return PostMessage(hwnd, WM_MAIN_COMMAND, n, std::make_unique<Counted>(freed)); };

  ASSERT_TRUE(post(m_owner.GetHWND(), 1));
  // Got would need the exact lParam, which the test does not know for a message with a payload, so
  // only the message and wParam are compared.
  ASSERT_TRUE(uitest::PumpUntil([&] {
    return std::any_of(m_owner.messages.begin(), m_owner.messages.end(),
                       [](const auto& m) { return m.msg == WM_MAIN_COMMAND && m.wParam == 1; });
  }));
  EXPECT_EQ(freed, 1) << "freed after the handler ran, without the handler's help";

  // Destroyed with messages still queued, by DestroyWindow or by the object's end.
  CRecordingWnd destroyed;
  ASSERT_NE(destroyed.Create(nullptr, L"destroyed", UI_WNDSTYLE_FRAME, 0, 0, 0, 100, 100), nullptr);
  // Kept because the handle is needed after the window is gone, to post to it once more.
  HWND stale = destroyed.GetHWND();
  for (WPARAM n = 0; n < 3; ++n)
    ASSERT_TRUE(post(stale, n));
  destroyed.DestroyWindow();
  // One from the handled message plus three dropped ones makes 4, and this must hold as soon as
  // DestroyWindow returns, before any pumping.
  EXPECT_EQ(freed, 4);
  // A refused post still owns what it was given: the call returns false and its payload is freed
  // at once, 4 to 5.
  EXPECT_FALSE(post(stale, 9));
  EXPECT_EQ(freed, 5);
  {
    // No DestroyWindow here: the end of the scope alone has to drop the queued message, 5 to 6.
    CRecordingWnd deleted;
    ASSERT_NE(deleted.Create(nullptr, L"deleted", UI_WNDSTYLE_FRAME, 0, 0, 0, 100, 100), nullptr);
    ASSERT_TRUE(post(deleted.GetHWND(), 0));
  }
  EXPECT_EQ(freed, 6);
  uitest::PumpPending();
  EXPECT_EQ(freed, 6) << "nothing freed twice";
}

TEST_F(PlatformWindowTest, TrayIconPostsLeftAndRightClicks) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::green);
  ASSERT_TRUE(icon.save(QString::fromStdString((m_dir.Root() / "tray.png").string())));
  CTrayIcon tray;
  // The failed call must leave the object usable, since the same tray is created again with a real
  // file on the next line.
  EXPECT_FALSE(tray.Create(m_owner.GetHWND(), L"/no/such/icon.png", L"x"));
  ASSERT_TRUE(tray.Create(m_owner.GetHWND(), (m_dir.Root() / "tray.png").wstring(), L"Lumora"));
  EXPECT_TRUE(m_owner.SetIcon((m_dir.Root() / "tray.png").wstring()));
  EXPECT_FALSE(m_owner.SetIcon(L"/no/such/icon.png"));
  auto* native = static_cast<QSystemTrayIcon*>(tray.GetNativeIcon());
  // Emitting Qt's signal by hand replaces a real click, so no desktop tray has to be there.
  emit native->activated(QSystemTrayIcon::Trigger);
  emit native->activated(QSystemTrayIcon::Context);
  // Trigger arrives as 513 and Context as 516. The wait is for the one emitted last, so the left
  // click must already be recorded when it is checked afterwards.
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_owner.Got(WM_TRAY_NOTIFY, 0, 516); }));
  EXPECT_TRUE(m_owner.Got(WM_TRAY_NOTIFY, 0, 513));
}

TEST_F(PlatformWindowTest, DeactivationNamesTheWindowBeingActivated) {
  CRecordingWnd other;
  ASSERT_NE(other.Create(nullptr, L"other", UI_WNDSTYLE_FRAME, 0, 50, 50, 100, 100), nullptr);
  m_owner.ShowWindow(true);
  // The owner has to be active before the other window is shown, otherwise there would be no
  // deactivation to observe.
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_owner.Got(WM_ACTIVATE, WA_ACTIVE, 0); }));
  other.ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil(
      [&] { return m_owner.Got(WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other.GetHWND())); }));
  other.DestroyWindow();
}

TEST_F(PlatformWindowTest, SystemCommandsMinimiseMaximiseRestoreAndClose) {
  m_owner.ShowWindow(true);
  // SendMessage runs the handler before it returns, so the state is checked without pumping.
  SendMessage(m_owner.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(m_owner.IsMaximized());
  SendMessage(m_owner.GetHWND(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(m_owner.IsMaximized());
  SendMessage(m_owner.GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(m_owner.IsMinimized());

  POINT screen = m_owner.ClientToScreen(POINT{5, 6});
  // A round trip: client x 5 goes to screen coordinates and must come back as 5, wherever the
  // window stands.
  EXPECT_EQ(m_owner.ScreenToClient(screen).x, 5);
  // A close request from the desktop arrives as the system command.
  HWND hwnd = m_owner.GetHWND();
  static_cast<QWidget*>(m_owner.GetNativeWidget())->close();
  // The close request passes through SC_CLOSE and WM_CLOSE to the end of the window. The messages
  // stay readable because m_owner outlives its native window.
  EXPECT_TRUE(m_owner.Got(WM_SYSCOMMAND, SC_CLOSE, 0));
  EXPECT_TRUE(m_owner.Got(WM_CLOSE, 0, 0));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PlatformWindowTest, WindowTimersDeliverWmTimerUntilKilled) {
  ASSERT_TRUE(m_owner.SetTimer(3, 10));
  auto ticks = [&] {
    return std::count_if(m_owner.messages.begin(), m_owner.messages.end(),
                         [](const auto& m) { return m.msg == WM_TIMER && m.wParam == 3; });
  };
  ASSERT_TRUE(uitest::PumpUntil([&] { return ticks() >= 2; }));
  EXPECT_TRUE(m_owner.KillTimer(3));
  // The second call finds no timer 3 any more and reports that.
  EXPECT_FALSE(m_owner.KillTimer(3));
  long before = ticks();
  // Timer 4 serves as the clock: with the same interval, its first tick shows that timer 3 would
  // have had time to fire again.
  ASSERT_TRUE(m_owner.SetTimer(4, 10));
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_owner.Got(WM_TIMER, 4, 0); }));
  EXPECT_EQ(ticks(), before);
}

TEST_F(PlatformWindowTest, OverlayIsClickThroughTopmostAndPaintsAntiAliasedTextPaths) {
  CRecordingWnd overlay;
  overlay.paint = [](CRenderContext& rc) {
    rc.DrawTextPath(L"Hello", RECT{0, 0, 300, 60}, L"DejaVu Sans", 30, 0xFFD0FF44, 0xFFD0FF44, DT_LEFT);
  };
  ASSERT_NE(overlay.Create(nullptr, L"", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_LAYERED,
                           0, 0, 300, 60),
            nullptr);
  auto* widget = static_cast<QWidget*>(overlay.GetNativeWidget());
  EXPECT_TRUE(widget->windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(widget->testAttribute(Qt::WA_TranslucentBackground));
  // Grabbing the widget makes it paint, which runs the callback above. ARGB32 keeps the alpha
  // value of each pixel for the count below.
  QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int solid = 0;
  int partial = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      int alpha = qAlpha(shot.pixel(x, y));
      // Each comparison adds 0 or 1: alpha 255 counts as solid, 1 to 254 as partial, and 0 as
      // neither.
      solid += alpha == 255;
      partial += alpha > 0 && alpha < 255;
    }
  EXPECT_GT(solid, 50);
  EXPECT_GT(partial, 20) << "edges are anti-aliased";
  SIZE measured = CRenderContext::MeasureTextPath(L"Hello", L"DejaVu Sans", 30);
  EXPECT_GT(measured.cx, 40);
  EXPECT_GT(measured.cy, 25);
  overlay.DestroyWindow();
}

TEST(RenderContextTest, FramesStayInsideAndAntiAliasingIsOffByDefault) {
  toolkittest::EnsureApp();
  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The scope ends the painter before the pixels are read; the context is declared after it and
    // so goes first.
    QPainter painter(&image);
    CRenderContext rc(painter, nullptr);
    EXPECT_FALSE(rc.IsAntiAlias());
    rc.SetPen(3, 0xFFFF0000);
    // Right and bottom are exclusive, so the rectangle spans 10 to 29 and the 3-pixel stroke
    // covers 10 to 12 and 27 to 29. That leaves 13,13 white.
    rc.DrawRect(RECT{10, 10, 30, 30});
    rc.SetPen(1, 0xFF0000FF);
    rc.DrawLine(35, 35, 55, 50);
    rc.SetPen(3, 0xFF00FF00);
    rc.DrawLine(2, 45, 28, 45);
    // The downward stroke at x 14 is three pixels wide and covers 13 to 15, hence the check at
    // 15,56.
    rc.DrawPolyline({POINT{2, 52}, POINT{14, 52}, POINT{14, 58}});
    EXPECT_FALSE(rc.DrawImage(L"nothing.png", RECT{0, 0, 5, 5}));
  }
  // Masks off the alpha byte, so the expected values are plain RGB.
  auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(10, 10), 0xFF0000u);
  EXPECT_EQ(at(29, 29), 0xFF0000u);
  EXPECT_EQ(at(12, 20), 0xFF0000u);
  EXPECT_EQ(at(9, 9), 0xFFFFFFu);
  EXPECT_EQ(at(30, 30), 0xFFFFFFu) << "the stroke stays inside the rectangle";
  EXPECT_EQ(at(13, 13), 0xFFFFFFu) << "nothing is filled";
  EXPECT_EQ(at(10, 44), 0x00FF00u);
  EXPECT_EQ(at(10, 46), 0x00FF00u);
  EXPECT_EQ(at(10, 43), 0xFFFFFFu) << "a 3-pixel pen covers three rows";
  EXPECT_EQ(at(10, 47), 0xFFFFFFu);
  EXPECT_EQ(at(14, 52), 0x00FF00u) << "the joint is filled";
  EXPECT_EQ(at(15, 56), 0x00FF00u);
  // This area holds the slanted blue line and keeps clear of the red and green strokes.
  for (int y = 30; y < 55; ++y)
    for (int x = 30; x < 60; ++x)
      ASSERT_TRUE(at(x, y) == 0xFFFFFFu || at(x, y) == 0x0000FFu) << "no blended pixels without anti-aliasing";
}

TEST(FileDialogTest, FilterTextJoinsPatternsAndDropsOnesThatBreakIt) {
  EXPECT_EQ(CFileDialog::FilterText(L"Documents", {L"*.pdf", L"*.doc"}), L"Documents (*.pdf *.doc)");
  EXPECT_EQ(CFileDialog::FilterText(L"All", {}), L"All (*)");
  // A closing bracket inside a pattern would end the bracketed list early, so that pattern is left
  // out and the others stay.
  EXPECT_EQ(CFileDialog::FilterText(L"X", {L"*.a)", L"*.b"}), L"X (*.b)");
}

TEST(MessageLoopTest, PostQuitMessageFromAnotherThreadEndsTheLoopWithItsCode) {
  toolkittest::EnsureApp();
  // The thread may post before the loop has started or while it runs; the code must arrive in both
  // cases.
  std::thread quitter([] { PostQuitMessage(7); });
  int code = CPaintManagerUI::MessageLoop();
  quitter.join();
  EXPECT_EQ(code, 7);
}
