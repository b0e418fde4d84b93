// The toolkit on a real X server (a private Xvfb): what depends on the display itself.
#include "CWindowWnd.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"

#include "ChildProcess.h"
#include "WaitUntil.h"

#include <QGuiApplication>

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

}  // namespace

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
