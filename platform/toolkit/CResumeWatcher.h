#pragma once
// The end of a system sleep as a window message: logind's PrepareForSleep(false) signal on
// the system D-Bus becomes WM_POWERBROADCAST with PBT_APMRESUMESUSPEND, posted to one
// window. Without logind or a system bus nothing is ever posted and one line is logged.
// Create and destroy on the GUI thread.
#include "WinTypes.h"

#include <memory>
#include <string>

class CResumeWatcher {
public:
  // `busAddress` empty: the system bus; otherwise that bus (tests use a private one).
  explicit CResumeWatcher(HWND window, const std::string& busAddress = "");
  ~CResumeWatcher();
  CResumeWatcher(const CResumeWatcher&) = delete;
  CResumeWatcher& operator=(const CResumeWatcher&) = delete;

  // False when the bus or the signal subscription is not available.
  bool IsWatching() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
