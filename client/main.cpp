// lumora: the student's classroom client. Started with a launch string that names one
// class and the student (normally through a lumora:// link).
#include "AppPaths.h"
#include "AulixApi.h"
#include "CCrashReporter.h"
#include "CData.h"
#include "CLogFile.h"
#include "CSingleInstance.h"
#include "CTerminationSignals.h"
#include "CToolkitHost.h"
#include "ClassStudentDlg.h"
#include "LogUpload.h"
#include "WebParams.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <malloc.h>

#include <string>
#include <vector>

namespace {

// Opened before main, after the data folder's first-run copy, so that the first line
// already lands in the copied folder.
CLogFile& g_log = TheLog();

// After a crash the dumps and the newest logs go to the maker as soon as the data folder
// is known; packing happens here, the upload on its own thread.
[[maybe_unused]] const bool g_logsUploaded = (UploadLogs(GetDataFolder(), false), true);

constexpr int kExitSecondInstance = -1;
constexpr int kExitLaunchRejected = -2;
constexpr int kExitNoToolkit = -3;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
// Opens the login window instead of a class (the desktop entry's "Sign in" action and
// the autostart entry); never a valid launch string.
constexpr char kLoginOption[] = "--login";

// A logout of the desktop, a shutdown or Ctrl+C: leave as the window's close does.
void LeaveOnSignal(int number) {
  g_log.Write(1, "WinMain", "signal %d: leaving the class", number);
  HWND window = CData::Instance().GetWindow();
  if (window && PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0))
    return;
  if (IAppHost* host = GetAppHost())
    host->PostQuit(0);
}

// The classroom window first, else the class list window, else the login window; only
// visible ones.
void RaiseVisibleWindow(void*) {
  IAppHost* host = GetAppHost();
  if (host && !host->RaiseWindow("ClassStudentDlg") && !host->RaiseWindow("ClassListDlg"))
    host->RaiseWindow("LoginDlg");
}

int WinMain(int argc, char** argv) {
  // Every thread of libvlc's and Qt's would get a heap of its own that keeps what it once
  // held; two heaps hold the class with ~3 MB less resident and no slower.
  mallopt(M_ARENA_MAX, 2);
  // Window pictures are megabytes each: glibc would otherwise raise its mmap threshold to
  // the size of the first one freed and keep every later one in the heap once it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Declared first so that it ends last, after the instance server stopped using it.
  CToolkitHost toolkit;
  CSingleInstance instance;
  if (!instance.Acquire()) {
    CSingleInstance::AskToRaise();
    g_log.Write(1, "WinMain", "app is already start.");
    return kExitSecondInstance;
  }
  InitLibrary(GetDataFolder().c_str(), LogCallback, CData::ParseWebParames);
  CCrashReporter crashReporter(GetDataFolder() + "/crashDumps");

  if (!toolkit.Init(argc, argv, DuilibExceptFunc, LogCallback)) {
    g_log.Write(3, "WinMain", "window toolkit init failed! no display");
    return kExitNoToolkit;
  }
  SetAppHost(&toolkit);
  CTerminationSignals signals;
  signals.Start(LeaveOnSignal);
  instance.Serve([&toolkit] { toolkit.RunOnGuiThread(RaiseVisibleWindow, nullptr); });

  std::string launch = MakeLaunchString(std::vector<std::string>(argv + 1, argv + argc));
  bool loginOnly = launch == kLoginOption;
  CData::Instance();
  if (!loginOnly && !CData::ParseWebParames(launch.c_str())) {
    SetAppHost(nullptr);
    return kExitLaunchRejected;
  }

  // Hidden until the first login shows it maximised.
  ClassStudentDlg window;
  if (!window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, kWindowWidth, kWindowHeight)) {
    g_log.Write(3, "WinMain", "the classroom window cannot be made: skin \"ClassStudentDlg.xml\" missing or broken");
    CData::Instance().Exit();
    SetAppHost(nullptr);
    return kExitNoToolkit;
  }
  window.CenterWindow();
  if (loginOnly)
    window.ShowLoginWindow();

  int exitCode = toolkit.RunMessageLoop();
  toolkit.Term();
  SetAppHost(nullptr);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) { return WinMain(argc, argv); }
