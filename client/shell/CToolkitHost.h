#pragma once
// The application host over the window toolkit: starts it (only when a display can be
// reached, since the toolkit's platform ends the process when it cannot connect), hands
// it the log sink and the exception hook, finds and raises windows by class, runs tasks
// and the message loop on the GUI thread.
#include "IAppHost.h"

#include <memory>

class CTaskWnd;

class CToolkitHost : public IAppHost {
public:
  CToolkitHost();
  ~CToolkitHost() override;

  bool Init(int& argc, char** argv, void (*exceptionHook)(const wchar_t*),
            void (*logSink)(int level, const char* function, const char* text)) override;
  bool RaiseWindow(const char* windowClass) override;
  void RunOnGuiThread(void (*task)(void*), void* context) override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;
  void Term() override;

  // Whether the toolkit's platform (QT_QPA_PLATFORM, else X11) finds its display: an X
  // server listening on a local $DISPLAY, a Wayland socket, or a platform without one.
  static bool DisplayAvailable();

private:
  std::unique_ptr<CTaskWnd> m_taskWindow;
};
