// The toolkit on a real X server (a private Xvfb): what depends on the display itself.
#include "CContainerUI.h"
#include "CWindowWnd.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"
#include "WindowStyles.h"

#include "ChildProcess.h"
#include "WaitUntil.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class X11Test : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // -displayfd picks a free display and writes its number to standard output.
    s_xvfb = std::make_unique<testsupport::ChildProcess>(testsupport::ProcessSpec{
        "/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, {}});
    ASSERT_TRUE(testsupport::WaitUntil([] { return s_xvfb->Stdout().find('\n') != std::string::npos; }));
    std::string display = ":" + s_xvfb->Stdout().substr(0, s_xvfb->Stdout().find('\n'));
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    toolkittest::EnsureApp();
  }
  static void TearDownTestSuite() { s_xvfb.reset(); }
  static std::unique_ptr<testsupport::ChildProcess> s_xvfb;
};

std::unique_ptr<testsupport::ChildProcess> X11Test::s_xvfb;

// Takes the compositing manager's selection, as a compositor does, while alive.
class CFakeCompositor {
public:
  CFakeCompositor() {
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_aux_sync();
  }
  ~CFakeCompositor() { xcb_disconnect(m_connection); }

private:
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
  xcb_connection_t* m_connection;
};

// The test skin's window: a caption 30 high at the top, resizable.
class CCaptionWnd : public WindowImplBase {
public:
  std::wstring GetWindowClassName() const override { return L"CaptionWnd"; }
  std::wstring GetSkinFile() override { return L"TestSkin.xml"; }
  CControlUI* CreateControl(const std::wstring&) override { return new CContainerUI; }
};

// A real double click of the first button at a point of the window, through the X server. The
// point is given to the server relative to the window: where a window manager put it is the
// server's to know.
void DoubleClickAt(CWindowWnd& wnd, POINT pt) {
  auto* widget = static_cast<QWidget*>(wnd.GetNativeWidget());
  testsupport::ProcessResult click = testsupport::RunProcess({"/usr/bin/xdotool",
                                                              {"mousemove", "--window", std::to_string(widget->winId()),
                                                               std::to_string(pt.x), std::to_string(pt.y), "click",
                                                               "--repeat", "2", "--delay", "100", "1"},
                                                              {},
                                                              {}});
  ASSERT_EQ(click.exitCode, 0) << click.err;
}

// True once a window manager holds the screen's manager selection.
bool WindowManagerRunning() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 5, "WM_S0"), nullptr);
  xcb_get_selection_owner_reply_t* owner =
      atom ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
           : nullptr;
  bool running = owner && owner->owner != XCB_NONE;
  std::free(owner);
  std::free(atom);
  xcb_disconnect(connection);
  return running;
}

// True once the window manager has taken the window into its frame and shown it.
bool Managed(CWindowWnd& wnd) {
  auto* widget = static_cast<QWidget*>(wnd.GetNativeWidget());
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  auto window = static_cast<xcb_window_t>(widget->winId());
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
  bool managed = tree && attributes && tree->parent != tree->root && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(tree);
  std::free(attributes);
  xcb_disconnect(connection);
  return managed;
}

}  // namespace

TEST_F(X11Test, UnderAWindowManagerADoubleClickOnTheCaptionMaximisesAndRestores) {
  testsupport::ChildProcess wm({"/usr/bin/openbox", {"--sm-disable"}, {}, {}});
  ASSERT_TRUE(testsupport::WaitUntil(WindowManagerRunning));
  CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
  CCaptionWnd wnd;
  ASSERT_NE(wnd.Create(nullptr, L"caption", UI_WNDSTYLE_FRAME, 0, 0, 0, 400, 300), nullptr);
  wnd.CenterWindow();
  wnd.ShowWindow(true, true);
  ASSERT_TRUE(uitest::PumpUntil([&] { return Managed(wnd) && wnd.GetClientRect().right == 400; }));
  const POINT onTitle{60, 20};  // the title label: no control takes the press
  const RECT work = wnd.GetMonitorWorkArea();

  DoubleClickAt(wnd, onTitle);
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.IsMaximized() && wnd.GetClientRect().right == work.right - work.left; }))
      << "maximised over the work area";

  DoubleClickAt(wnd, onTitle);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !wnd.IsMaximized() && wnd.GetClientRect().right == 400; }))
      << "restored to its size";
  wnd.DestroyWindow();
  CPaintManagerUI::SetResourcePath(L"");
}

TEST_F(X11Test, TranslucencyFollowsTheCompositingManager) {
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
  EXPECT_FALSE(CWindowWnd::IsTranslucencySupported()) << "a bare X server composes nothing";
  {
    CFakeCompositor compositor;
    EXPECT_TRUE(CWindowWnd::IsTranslucencySupported());
  }
  EXPECT_TRUE(testsupport::WaitUntil([] { return !CWindowWnd::IsTranslucencySupported(); }))
      << "the selection goes with the compositor";
}
