/*
 * Shows the stored closing behaviour as dialog options and saves changes as they are made.
 * InitWindow fills the options, Notify stores each selection change and passes clicks to OnClick,
 * which closes the dialog and, after OK, carries out the choice.
 */
#include "CExitAppDlg.h"

#include "CData.h"
#include "COptionUI.h"
#include "CSettings.h"
#include "WinApi.h"
#include "WinMessages.h"

COptionUI* CExitAppDlg::Option(const wchar_t* name) const { return dynamic_cast<COptionUI*>(FindControl(name)); }

void CExitAppDlg::InitWindow() {
  bool exit = CSettings::GetInt(SettingKey::IsCloseExit, SettingKey::kIsCloseExitDefault) != 0;
  if (COptionUI* option = Option(exit ? L"optExitApp" : L"optMinSys"))
    option->Selected(true, false);
  // The meaning is inverted: optSave is selected when IsCloseTip is 0.
  if (COptionUI* save = Option(L"optSave"))
    save->Selected(CSettings::GetInt(SettingKey::IsCloseTip, 1) == 0, false);
}

void CExitAppDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"selectchanged") {
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"optMinSys" || name == L"optExitApp") {
      COptionUI* exit = Option(L"optExitApp");
      // The value is taken from optExitApp whichever of the two options sent the message, so both
      // give the same result.
      CSettings::SetInt(SettingKey::IsCloseExit, exit && exit->IsSelected() ? 1 : 0);
    } else if (name == L"optSave") {
      CSettings::SetInt(SettingKey::IsCloseTip, static_cast<COptionUI*>(msg.pSender)->IsSelected() ? 0 : 1);
    }
  } else if (msg.sType == L"click") {
    OnClick(msg);
  }
}

void CExitAppDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnOK") {
    COptionUI* exit = Option(L"optExitApp");
    Close(kResultOk);
    if (exit && exit->IsSelected())
      CData::Instance().Exit();
    else
      PostMessage(GetOwner(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"btnClose" || name == L"btnCancel") {
    // Selections made before cancelling stay stored, as Notify has already written them.
    Close(kResultCancel);
  }
}
