#pragma once
// What start-up and the session need from the window toolkit, which fills it in: the
// toolkit's start, the raise of a window by its class, the message loop and its end.
class IAppHost {
public:
  virtual ~IAppHost() = default;

  // Starts the toolkit with the process's arguments: its caught exceptions go to
  // `exceptionHook`, its own log lines (level, "Class::Method", text) to `logSink`.
  // False, never an abort, when it cannot start (no display).
  virtual bool Init(int& argc, char** argv, void (*exceptionHook)(const wchar_t*),
                    void (*logSink)(int level, const char* function, const char* text)) = 0;

  // GUI thread. Restores (when minimised) and raises the first visible top-level window
  // of `windowClass` ("ClassStudentDlg", "ClassListDlg"); false when none is visible.
  virtual bool RaiseWindow(const char* windowClass) = 0;

  // Runs `task` on the GUI thread. Any thread.
  virtual void RunOnGuiThread(void (*task)(void*), void* context) = 0;

  // Runs the message loop until PostQuit; returns its exit code.
  virtual int RunMessageLoop() = 0;

  // Ends the message loop with `exitCode`. Any thread.
  virtual void PostQuit(int exitCode) = 0;

  // Releases the toolkit's cached resources after the loop.
  virtual void Term() = 0;
};

// The host of this process; null until the toolkit registers one.
IAppHost* GetAppHost();
void SetAppHost(IAppHost* host);
