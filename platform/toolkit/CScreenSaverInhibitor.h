#pragma once
// Keeps the screen from blanking while held, through the desktop's own service on the session
// bus: org.freedesktop.ScreenSaver, else the desktop portal's Inhibit. Without either one line
// is logged (once per process) and nothing else happens. GUI thread only.
#include <memory>
#include <string>

class CScreenSaverInhibitor {
public:
  // `busAddress` empty: the session bus; otherwise that bus (tests use a private one).
  explicit CScreenSaverInhibitor(const std::string& busAddress = "");
  // Releases what is held.
  ~CScreenSaverInhibitor();
  CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
  CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

  // Asks the desktop to keep the screen on for `reason` (shown by the desktop); true when a
  // service took it or it was already held.
  bool Inhibit(const std::string& reason);
  // Hands the screen back to the desktop; nothing when nothing is held.
  void Release();
  bool IsHeld() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
