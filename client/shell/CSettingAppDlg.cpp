/*
 * Shows the autostart and closing settings as dialog options and applies each change at once.
 * InitWindow loads the stored values, Notify acts on selection changes, and OnClick merely closes
 * the dialog with a result. Cancelling therefore does not undo a change.
 */
#include "CSettingAppDlg.h"

#include "CAutoStart.h"
#include "COptionUI.h"
#include "CSettings.h"

COptionUI* CSettingAppDlg::Option(const wchar_t* name) const { return dynamic_cast<COptionUI*>(FindControl(name)); }

void CSettingAppDlg::InitWindow() {
  // Reflects the stored AutoStart value, with off as the default; the autostart entry itself is
  // not examined here.
  if (COptionUI* autoStart = Option(L"optAutoStart"))
    autoStart->Selected(CSettings::GetInt(SettingKey::AutoStart, 0) != 0, false);
  bool exit = CSettings::GetInt(SettingKey::IsCloseExit, SettingKey::kIsCloseExitDefault) != 0;
  if (COptionUI* option = Option(exit ? L"optExitApp" : L"optMinSys"))
    option->Selected(true, false);
}

void CSettingAppDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"selectchanged") {
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"optAutoStart") {
      // The entry's helpers log failures and change AutoStart only on success.
      if (static_cast<COptionUI*>(msg.pSender)->IsSelected())
        CAutoStart::Enable();
      else
        CAutoStart::Disable();
    } else if (name == L"optMinSys" || name == L"optExitApp") {
      // Either option of the pair may send the message, so the state is read from optExitApp: 1
      // when it is selected, otherwise 0.
      COptionUI* exit = Option(L"optExitApp");
      CSettings::SetInt(SettingKey::IsCloseExit, exit && exit->IsSelected() ? 1 : 0);
    }
  } else if (msg.sType == L"click") {
    OnClick(msg);
  }
}

void CSettingAppDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnOK")
    Close(kResultOk);
  else if (name == L"btnClose" || name == L"btnCancel")
    Close(kResultCancel);
}
