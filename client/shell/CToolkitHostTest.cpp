/*
 * Tests the host in two steps: the display probe under various environments, then one pass through
 * a running toolkit. The second test starts the host once and, in order, checks the log and
 * exception hooks, the raising of a window by class, and a task posted from another thread. The
 * hooks are plain function pointers without a context, so they record into globals that the test
 * reads afterwards.
 */
#include "CToolkitHost.h"

#include "CWindowWnd.h"
#include "TempDataDir.h"
#include "UILog.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets variables for one scope and puts the old values back.
class ScopedEnv {
public:
  explicit ScopedEnv(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // An unset variable is saved as nullopt, apart from an empty one, so that the destructor can
      // unset it again.
      m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : m_saved)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

class CTestWnd : public CWindowWnd {
public:
  explicit CTestWnd(std::wstring className) : m_className(std::move(className)) {}
  std::wstring GetWindowClassName() const override { return m_className; }

private:
  std::wstring m_className;
};

std::vector<std::string> g_lines;
std::vector<std::wstring> g_exceptions;

void RecordLine(int level, const char* function, const char* text) {
  g_lines.push_back(std::to_string(level) + " " + function + " " + text);
}
void RecordException(const wchar_t* text) { g_exceptions.emplace_back(text); }

TEST(ToolkitHostTest, DisplayIsProbedBeforeTheToolkitStarts) {
  testsupport::TempDataDir home;  // an empty runtime folder: no Wayland socket
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool available;
  };
  // An empty platform is treated as xcb. ":54321" fails because no server is expected to listen
  // there, "nocolon" because it cannot be parsed, while "remote.example:0" passes without a probe.
  // "wayland-9" has no socket in the empty runtime folder.
  for (Case c : {Case{"offscreen", "", "", true}, Case{"minimal", "", "", true}, Case{"xcb", "", "", false},
                 Case{"", "", "", false}, Case{"xcb", ":54321", "", false}, Case{"xcb", "nocolon", "", false},
                 Case{"xcb", "remote.example:0", "", true}, Case{"wayland", "", "wayland-9", false}}) {
    // Set anew for each case and undone at the end of the loop body, so no case sees the values of
    // another.
    ScopedEnv env({{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}});
    EXPECT_EQ(CToolkitHost::DisplayAvailable(), c.available) << c.platform << " " << c.display;
  }
}

TEST(ToolkitHostTest, HooksRaiseTasksAndTheLoop) {
  CToolkitHost host;
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(host.Init(argc, argv, RecordException, RecordLine));

  UILog(2, "CControlUI::DoEvent", "bad %d", 7);
  UIReportException("CWindowWnd::Dispatch", "boom");
  ASSERT_FALSE(g_lines.empty());
  // RecordLine joins level, function and formatted text, so "bad %d" with 7 arrives as "bad 7".
  EXPECT_EQ(g_lines.front(), "2 CControlUI::DoEvent bad 7");
  ASSERT_EQ(g_exceptions.size(), 1u);
  EXPECT_NE(g_exceptions[0].find(L"boom"), std::wstring::npos);

  CTestWnd list(L"ClassListDlg");
  ASSERT_TRUE(list.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100));
  EXPECT_FALSE(host.RaiseWindow("ClassListDlg"));  // hidden
  // No window of this class was created, so the lookup itself fails, unlike the hidden window
  // above.
  EXPECT_FALSE(host.RaiseWindow("ClassStudentDlg"));
  list.ShowWindow(true);
  EXPECT_TRUE(host.RaiseWindow("ClassListDlg"));

  // A task posted from another thread runs on the loop's thread and ends the loop.
  struct Context {
    CToolkitHost* host;
    std::thread::id ranOn;
  } context{&host, {}};
  // The post may come before or after the loop starts; a posted message waits in the queue, so
  // both orders work.
  std::thread poster([&] {
    host.RunOnGuiThread(
        [](void* raw) {
          auto* ctx = static_cast<Context*>(raw);
          ctx->ranOn = std::this_thread::get_id();
          // Quitting from inside the task means the loop returns 7 only if the task ran.
          ctx->host->PostQuit(7);
        },
        &context);
  });
  EXPECT_EQ(host.RunMessageLoop(), 7);
  // The thread uses host and context by reference, so it must end before they go out of scope.
  poster.join();
  EXPECT_EQ(context.ranOn, std::this_thread::get_id());
  list.DestroyWindow();
}

}  // namespace
