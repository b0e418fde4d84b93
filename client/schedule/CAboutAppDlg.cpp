/*
 * Fills the about dialog when its window is initialised and turns clicks into closing, updating or
 * opening a web page. The update state comes from the UpdateChecker held by CData: ShowState reads
 * it for the texts, and OnClick reads it again through UpdateKnown, so the click goes by the
 * checker's state at that moment, not by the text on the button.
 */
#include "CAboutAppDlg.h"

#include "CButtonUI.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "LaunchUpdater.h"
#include "OpenWebAddress.h"
#include "TextConv.h"
#include "UpdateChecker.h"
#include "UrlHelpers.h"

void CAboutAppDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit")
    ShowState();
  else if (msg.sType == L"click")
    OnClick(msg);
}

// Without a checker the answer is false, so btnOK merely closes.
bool CAboutAppDlg::UpdateKnown() const {
  std::shared_ptr<UpdateChecker> checker = CData::Instance().GetUpdateChecker();
  return checker && checker->IsOlderThanLatest();
}

void CAboutAppDlg::ShowState() {
  const CDeploySettings& deploy = CDeploySettings::Get();
  if (auto* tel = dynamic_cast<CButtonUI*>(FindControl(L"btnTelHelp")))
    tel->SetText(L"<u>技术支持: " + Utf8ToWide(deploy.SupportPhone()) + L"</u>");
  if (auto* site = dynamic_cast<CButtonUI*>(FindControl(L"btnAppUrl")))
    site->SetText(L"<u>" + Utf8ToWide(deploy.WebSiteLabel()) + L": " + Utf8ToWide(deploy.WebSiteUrl()) + L"</u>");
  if (auto* version = dynamic_cast<CLabelUI*>(FindControl(L"labVersion")))
    version->SetText(std::wstring(L"v") + kClientVersion);

  std::shared_ptr<UpdateChecker> checker = CData::Instance().GetUpdateChecker();
  std::wstring info = L"已是最新版本", ok = L"确定";
  DWORD color = kQuietColor;
  // No checker and an empty latest version both count as a failed fetch; this is tested first so
  // that IsOlderThanLatest is asked only once a version is known.
  if (!checker || checker->LatestVersion().empty()) {
    info = L"获取远程版本失败!";
    color = kAttentionColor;
  } else if (checker->IsOlderThanLatest()) {
    info = L"发现新的版本";
    color = kAttentionColor;
    // OnClick applies the same test: with a room the button only closes the dialog, without one it
    // also starts the updater.
    ok = CData::Instance().GetRoom() ? L"课后更新" : L"立即更新";
  }
  if (auto* label = dynamic_cast<CLabelUI*>(FindControl(L"labVerInfo"))) {
    label->SetText(info);
    label->SetTextColor(color);
  }
  if (auto* button = dynamic_cast<CButtonUI*>(FindControl(L"btnOK")))
    button->SetText(ok);
}

void CAboutAppDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnClose") {
    Close(2);
  } else if (name == L"btnOK") {
    Close(1);
    // Inside a class the classroom window starts the updater when the class is left.
    if (UpdateKnown() && !CData::Instance().GetRoom())
      LaunchUpdater();
  } else if (name == L"btnAppUrl") {
    if (!OpenWebAddress(CDeploySettings::Get().WebSiteUrl()))
      TheLog().Write(2, "CAboutAppDlg::OnClick", "cannot open the web site");
  } else if (name == L"btnTelHelp") {
    std::string page = WideToUtf8(AppendRandomParam(Utf8ToWide(CDeploySettings::Get().HelpPageUrl())));
    if (!OpenWebAddress(page))
      TheLog().Write(2, "CAboutAppDlg::OnClick", "cannot open the help page");
  }
}
