#pragma once
// Asked when the class list window is closed: minimise to the tray or end the program,
// and whether to ask again. Every choice is written to the settings at once.
#include "WindowImplBase.h"

class COptionUI;

class CExitAppDlg : public WindowImplBase {
public:
  static constexpr UINT kResultOk = 1;
  static constexpr UINT kResultCancel = 2;

  std::wstring GetSkinFile() override { return L"ExitAppDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CExitAppDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

private:
  COptionUI* Option(const wchar_t* name) const;
};
