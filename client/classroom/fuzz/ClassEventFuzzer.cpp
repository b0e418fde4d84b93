// libFuzzer target: lines as the room sends them, decoded by the engine's decoder and
// dispatched to a classroom window, which shows them (members, chat, quiz, shapes, pages,
// top message, commands) and paints. One window serves every input, as in a class; each
// input ends by leaving the class and entering it again, so what it built does not pile up.
#include "AppPaths.h"
#include "CData.h"
#include "CEventDecoder.h"
#include "CPaintManagerUI.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"
#include "UILog.h"
#include "UITestDriver.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Enough lines for an input to build state and then act on it.
constexpr int kMaxLines = 64;

fs::path g_home;
ClassStudentDlg* g_window = nullptr;

// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

// Every paint allocates and frees clip spans and text layouts by the thousand: filling each
// new block and holding freed ones in a large quarantine cost more than the window's own work.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=0:quarantine_size_mb=16"; }

// False when the line is no event: the window never sees it.
bool Dispatch(ClassStudentDlg& window, std::string_view line) {
  CEventDecoder::Result decoded = CEventDecoder::Decode(line);
  if (!decoded.event)
    return false;
  CEventPayload& event = *decoded.event;
  event.BindRecords();
  window.Dispatch(WM_CLASS_COMMAND, static_cast<WPARAM>(event.event), reinterpret_cast<LPARAM>(&event.payload));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char folder[] = "/tmp/lumora-class-fuzz-XXXXXX";
  if (!mkdtemp(folder))
    std::abort();
  g_home = folder;
  fs::create_directories(g_home / "data" / "LumoraStu");
  setenv("XDG_DATA_HOME", (g_home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_home / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", g_home.c_str(), 1);
  // No web side: the class control file and reports fail at once.
  std::ofstream(g_home / "deploy.ini") << "[Env0]\nClassCtrl=http://127.0.0.1:9/set/set.xml\nAccount=http://127.0.0.1:9\n";
  setenv("LUMORA_DEPLOY", (g_home / "deploy.ini").c_str(), 1);
  CPaintManagerUI::EnsureApplication();
  // The skins sit in bin/ beside the fuzz/ folder this program runs from.
  fs::path skins = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "DlgRes";
  CPaintManagerUI::SetResourcePath(Utf8ToWide(skins.string() + "/"));
  SetUILogSink([](int, const char*, const std::string&) {});
  if (!CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"))
    std::abort();
  g_window = new ClassStudentDlg;
  g_window->Commands().openWebAddress = [](const std::string&) { return true; };
  if (!g_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800))
    std::abort();
  g_window->ShowWindow(true);
  uitest::PumpPending();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  int dispatched = 0;
  for (int lines = 0; lines < kMaxLines && !input.empty(); ++lines) {
    std::size_t end = input.find('\n');
    dispatched += Dispatch(*g_window, input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  // Most inputs hold no event at all: the class they leave is the one they entered.
  if (dispatched == 0)
    return 0;
  uitest::PumpPending();
  g_window->LeaveClass(false);
  CData::Instance().LoginClass();
  uitest::PumpPending();
  // The client's log grows with every input; keep the disk from filling on long runs.
  std::error_code ignored;
  fs::resize_file(g_home / "data" / "LumoraStu" / "LumoraStu.log", 0, ignored);
  return 0;
}
