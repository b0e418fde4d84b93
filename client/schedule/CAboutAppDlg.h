#pragma once
// The about dialog: the client's version, what the last update check found, and the
// button that starts the updater (at once outside a class). Support number and web site
// open in the browser.
#include "WindowImplBase.h"

#include <string>

class CButtonUI;
class CLabelUI;

class CAboutAppDlg : public WindowImplBase {
public:
  static constexpr wchar_t kClientVersion[] = L"1.0.0";
  static constexpr DWORD kAttentionColor = 0xFFFF3333;
  static constexpr DWORD kQuietColor = 0xFF999999;

  std::wstring GetSkinFile() override { return L"AboutAppDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CAboutAppDlg"; }
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

private:
  void ShowState();
  bool UpdateKnown() const;
};
