/*
 * Runs the window toolkit for the application and carries work from other threads to its GUI
 * thread. Init probes the display first, then installs the hooks and the resource path, starts the
 * toolkit and creates a hidden window. RunOnGuiThread posts to that window, and the message loop
 * calls the task from there. Term destroys the window before it ends the toolkit.
 */
#include "CToolkitHost.h"

#include "AppPaths.h"
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A hidden window whose only job is to run posted tasks on the GUI thread.
class CTaskWnd : public CWindowWnd {
public:
  static constexpr UINT kRunTask = WM_USER + 1;

  std::wstring GetWindowClassName() const override { return L"LumoraTaskWnd"; }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg != kRunTask)
      return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    // The message carries the function in wParam and its context in lParam. Only the pointer
    // travels, so the context must stay alive until the task has run.
    reinterpret_cast<void (*)(void*)>(wParam)(reinterpret_cast<void*>(lParam));
    return 0;
  }
};

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool CanConnect(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which the cleared address already holds, so the text
  // goes in one place later.
  std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof(address.sun_path))
    return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // The length stops at the last character, because trailing zeros would count as part of an
  // abstract name.
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  close(fd);
  return connected;
}

// ":N", ":N.S" and "unix:N" are local servers with a socket to probe; a remote display
// is left to the platform.
bool X11DisplayAvailable() {
  std::string display = Env("DISPLAY");
  if (display.empty())
    return false;
  std::size_t colon = display.rfind(':');
  if (colon == std::string::npos)
    return false;
  std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix")
    return true;
  // For ":1.5" the colon is at 0 and the dot at 2, so 2 - 0 - 1 = 1 character is taken: "1".
  // Without a dot the count is huge and substr runs to the end.
  std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  std::string socketPath = "/tmp/.X11-unix/X" + number;
  return CanConnect(socketPath, true) || CanConnect(socketPath, false);
}

bool WaylandDisplayAvailable() {
  std::string display = Env("WAYLAND_DISPLAY");
  if (display.empty())
    display = "wayland-0";
  // An absolute name is used as it stands; any other is looked up in the runtime folder.
  return CanConnect(display[0] == '/' ? display : Env("XDG_RUNTIME_DIR") + "/" + display, false);
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// CTaskWnd, which the header only declares.
CToolkitHost::CToolkitHost() = default;

CToolkitHost::~CToolkitHost() { Term(); }

bool CToolkitHost::DisplayAvailable() {
  std::string platform = Env("QT_QPA_PLATFORM");
  // Drops options after a colon, so "xcb:option" becomes "xcb"; without a colon the whole text
  // stays.
  platform = platform.substr(0, platform.find(':'));
  if (platform.empty() || platform == "xcb")
    return X11DisplayAvailable();
  // A prefix match, so a name such as "wayland-egl" is probed the same way.
  if (platform.rfind("wayland", 0) == 0)
    return WaylandDisplayAvailable();
  return true;
}

bool CToolkitHost::Init(int& argc, char** argv, void (*exceptionHook)(const wchar_t*),
                        void (*logSink)(int level, const char* function, const char* text)) {
  (void)argc;
  (void)argv;
  if (!DisplayAvailable())
    return false;
  // The text pointer handed to the sink is valid only during the call; a sink that keeps the line
  // must copy it.
  SetUILogSink([logSink](int level, const char* function, const std::string& text) {
    logSink(level, function, text.c_str());
  });
  SetUIExceptionHook([exceptionHook](const std::wstring& text) { exceptionHook(text.c_str()); });
  CPaintManagerUI::SetResourcePath(Utf8ToWide(GetProgramFolder() + "/DlgRes/"));
  CPaintManagerUI::EnsureApplication();
  m_taskWindow = std::make_unique<CTaskWnd>();
  return m_taskWindow->Create(nullptr, L"", 0, 0) != nullptr;
}

bool CToolkitHost::RaiseWindow(const char* windowClass) {
  CWindowWnd* window = CWindowWnd::FromHandle(CWindowWnd::FindWindow(Utf8ToWide(windowClass)));
  if (!window || !window->IsVisible())
    return false;
  // The restore is posted and so handled later by the loop, while BringToFront is called at once.
  if (window->IsMinimized())
    PostMessage(window->GetHWND(), WM_SYSCOMMAND, SC_RESTORE, 0);
  window->BringToFront();
  return true;
}

void CToolkitHost::RunOnGuiThread(void (*task)(void*), void* context) {
  // Before Init and after Term there is no window, and the task is dropped without notice.
  if (m_taskWindow)
    PostMessage(m_taskWindow->GetHWND(), CTaskWnd::kRunTask, reinterpret_cast<WPARAM>(task),
                reinterpret_cast<LPARAM>(context));
}

int CToolkitHost::RunMessageLoop() { return CPaintManagerUI::MessageLoop(); }

void CToolkitHost::PostQuit(int exitCode) { PostQuitMessage(exitCode); }

void CToolkitHost::Term() {
  // Makes a second call harmless, as happens when Term is called and the destructor follows.
  if (!m_taskWindow)
    return;
  m_taskWindow->DestroyWindow();
  m_taskWindow.reset();
  CPaintManagerUI::Term();
}
