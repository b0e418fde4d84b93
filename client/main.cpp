// lumora: the student's classroom client. Started with a launch string that names one
// class and the student (normally through a lumora:// link).
#include "AppPaths.h"
#include "AulixApi.h"
#include "CCrashReporter.h"
#include "CData.h"
#include "CLogFile.h"
#include "CSingleInstance.h"
#include "IAppHost.h"
#include "WebParams.h"

#include <string>
#include <vector>

namespace {

// Opened before main, after the data folder's first-run copy, so that the first line
// already lands in the copied folder.
CLogFile& g_log = TheLog();

constexpr int kExitSecondInstance = -1;
constexpr int kExitLaunchRejected = -2;
constexpr int kExitNoToolkit = -3;

// The classroom window first, else the class list window; only visible ones.
void RaiseVisibleWindow(void*) {
  IAppHost* host = GetAppHost();
  if (host && !host->RaiseWindow("ClassStudentDlg"))
    host->RaiseWindow("ClassListDlg");
}

int WinMain(int argc, char** argv) {
  CSingleInstance instance;
  if (!instance.Acquire()) {
    CSingleInstance::AskToRaise();
    g_log.Write(1, "WinMain", "app is already start.");
    return kExitSecondInstance;
  }
  InitLibrary(GetDataFolder().c_str(), LogCallback, CData::ParseWebParames);
  CCrashReporter crashReporter(GetDataFolder() + "/crashDumps");

  IAppHost* host = GetAppHost();
  if (!host || !host->Init(argc, argv, DuilibExceptFunc, LogCallback)) {
    g_log.Write(3, "WinMain", "window toolkit init failed! no display");
    return kExitNoToolkit;
  }
  instance.Serve([host] { host->RunOnGuiThread(RaiseVisibleWindow, nullptr); });

  std::string launch = MakeLaunchString(std::vector<std::string>(argv + 1, argv + argc));
  CData::Instance();
  if (!CData::ParseWebParames(launch.c_str()))
    return kExitLaunchRejected;

  int exitCode = host->RunMessageLoop();
  host->Term();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) { return WinMain(argc, argv); }
