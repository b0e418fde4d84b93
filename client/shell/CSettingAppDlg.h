#pragma once
// The settings dialog: start with the desktop session (the XDG autostart entry) and what
// closing the class list window does. Every choice is written to the settings at once.
#include "WindowImplBase.h"

class COptionUI;

class CSettingAppDlg : public WindowImplBase {
public:
  static constexpr UINT kResultOk = 1;
  static constexpr UINT kResultCancel = 2;

  std::wstring GetSkinFile() override { return L"SettingAppDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CSettingAppDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

private:
  COptionUI* Option(const wchar_t* name) const;
};
