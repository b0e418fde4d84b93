// libFuzzer target: lines as the room sends them, decoded by the engine's decoder and
// dispatched to a classroom window, which shows them (members, chat, quiz, shapes, pages,
// top message, commands), lays them out and paints (one input in eight). One window, at the skin's smallest size,
// serves every input, as in a class; each input ends by leaving the class, emptying the chat
// and member lists, closing the boxes it opened and entering again, so nothing piles up: a window laying out a thousand kept
// chat lines after every input ran twenty inputs a second.
#include "AppPaths.h"
#include "CClassChat.h"
#include "CClassControls.h"
#include "CData.h"
#include "CDownloadThread.h"
#include "CEventDecoder.h"
#include "CPaintManagerUI.h"
#include "ClassStudentDlg.h"
#include "CUserListCtrl.h"
#include "FakeEngine.h"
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
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fs = std::filesystem;

// Outside the unnamed namespace, where the sanitizer runtime can find them.
// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

// Every paint allocates and frees clip spans and text layouts by the thousand: filling each
// new block and holding freed ones in a large quarantine cost more than the window's own work.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=0:quarantine_size_mb=16"; }

namespace {

// Enough lines for an input to build state and then act on it.
constexpr int kMaxLines = 64;
// The skin's smallest window: every control still has its place, with the fewest pixels to paint.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// A paint costs more than most inputs' events: one input in this many is painted, chosen by its
// bytes, so an input that fails in the paint fails again when it runs alone.
constexpr std::size_t kPaintOneIn = 8;

fs::path g_home;
ClassStudentDlg* g_window = nullptr;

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

bool Paints(std::string_view input) { return std::hash<std::string_view>{}(input) % kPaintOneIn == 0; }

// Handles what the events posted and lays the window out; paints only when asked to, the
// boxes and dialogs the events opened as well.
void Settle(ClassStudentDlg& window, bool paint) {
  uitest::SetPaintingOfAll(paint);
  uitest::PumpPending();
  window.GetPaintManagerUI().UpdateLayout();
}

// What a class leaves in the window, cleared without a layout or paint of its own: the next
// input settles the fresh class together with what it builds.
void EnterAfresh(ClassStudentDlg& window) {
  window.LeaveClass(false);
  window.Chat().Clear();
  window.Controls().userList->RemoveAll();
  // Notice boxes stay until the student closes them; inputs open them by the thousand. The
  // dialogs that leaving hid stay for the next class to show again, as in the program.
  uitest::DestroyShownWindowsBut(window);
  // The stand-in engine records every class; a run enters a million.
  FakeEngine::Get().ClearRecords();
  CData::Instance().LoginClass();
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
  // No web side: the class control file and reports fail at once. Pages, thumbnails,
  // pictures and document servers name hosts made up by the fuzzer: their transfers go to
  // the same closed port, so none waits for a name lookup or a silent address.
  SetDownloadTestOptions({"", 30, "127.0.0.1:9"});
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
  if (!g_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, kWidth, kHeight))
    std::abort();
  g_window->ShowWindow(true);
  Settle(*g_window, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const bool paint = Paints(input);
  int dispatched = 0;
  for (int lines = 0; lines < kMaxLines && !input.empty(); ++lines) {
    std::size_t end = input.find('\n');
    dispatched += Dispatch(*g_window, input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  // Most inputs hold no event at all: the class they leave is the one they entered.
  if (dispatched == 0)
    return 0;
  Settle(*g_window, paint);
  EnterAfresh(*g_window);
  // The client's log grows with every input; keep the disk from filling on long runs.
  std::error_code ignored;
  fs::resize_file(g_home / "data" / "LumoraStu" / "LumoraStu.log", 0, ignored);
  return 0;
}
