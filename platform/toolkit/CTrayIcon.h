#pragma once
// A notification-area icon. A left click posts WM_TRAY_NOTIFY (1129) with 513 in lParam
// to the owner window, a right click (context request) the same with 516.
#include "UIDefs.h"

#include <memory>
#include <string>

class CTrayIcon {
public:
  CTrayIcon();
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // `iconFile` resolves against the skin folder. False when the picture does not load.
  bool Create(HWND owner, const std::wstring& iconFile, const std::wstring& toolTip);
  void Show(bool show = true);
  void SetToolTip(const std::wstring& toolTip);
  // Whether the desktop has a notification area at all.
  static bool IsAvailable();
  // Toolkit internals and tests: the QSystemTrayIcon.
  void* GetNativeIcon() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
