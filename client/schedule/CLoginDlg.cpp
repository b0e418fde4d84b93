/*
 * Fills the login form from the settings, passes account and password to the user web service and
 * remembers them for the next start. InitWindow has to run first, because it looks up the controls
 * that the other methods use. The login button, the Enter key and the automatic login all end in
 * Login, which saves the entries, disables the button and sends the request. ShowTip is the
 * counterpart: it enables the button again and sets the message.
 */
#include "CLoginDlg.h"

#include "CButtonUI.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CPelora.h"
#include "CSettings.h"
#include "CUserData.h"
#include "ServerEnvironment.h"
#include "TextConv.h"
#include "WinMessages.h"

namespace {

// The protected form is "v1:" and base64 of nonce, text and tag: longer than the 49
// characters the other text settings keep, so it is read with room to spare.
constexpr std::size_t kProtectedPasswordLength = 512;

// Login encodes and LoadRemembered decodes with this key, so both have to take it from the same
// place.
std::wstring PasswordKey() { return Utf8ToWide(CDeploySettings::Get().PasswordKey()); }

}  // namespace

CLoginDlg::CLoginDlg() = default;
CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::InitWindow() {
  m_account = Find<CEditUI>(L"accountedit");
  m_password = Find<CEditUI>(L"pwdedit");
  m_accountImg = Find<CControlUI>(L"acdimg");
  m_passwordImg = Find<CControlUI>(L"pwdimg");
  m_accountLine = Find<CControlUI>(L"acdline");
  m_passwordLine = Find<CControlUI>(L"pwdline");
  m_savePassword = Find<COptionUI>(L"SavePwdChk");
  m_autoLogin = Find<COptionUI>(L"AutoLoginChk");
  m_loginBtn = Find<CButtonUI>(L"loginBtn");
  m_tip = Find<CLabelUI>(L"MsgTipLab");
  Find<CLabelUI>(L"telNumLab")->SetText(Utf8ToWide(CDeploySettings::Get().SupportText()));
  m_password->SetPasswordMode(true);
  // Each lambda keeps its own edit pointer, so the one handler can tell which edit got the focus.
  for (CEditUI* edit : {m_account, m_password})
    edit->OnEvent += [this, edit](TEventUI& event) { return OnEditEvent(edit, event); };
  SetIcon(L"logo.png");
  SetCaption(L"登录");

  LoadRemembered();
  // Judged by the edits after LoadRemembered: a password that is not stored, not wanted or not
  // decoded leaves its edit empty, and the window opens instead of logging in.
  bool canLogin = !m_account->GetText().empty() && !m_password->GetText().empty();
  if (CSettings::GetInt(SettingKey::AutoLogin, 0) && canLogin) {
    m_autoLoginStarted = true;
    Login();
    return;
  }
  ShowWindow(true);
}

void CLoginDlg::LoadRemembered() {
  m_savePassword->Selected(CSettings::GetInt(SettingKey::SavePawd, 1) != 0, false);
  m_autoLogin->Selected(CSettings::GetInt(SettingKey::AutoLogin, 0) != 0, false);
  std::wstring user = CSettings::GetString(SettingKey::UserName, L"");
  if (!user.empty())
    m_account->SetText(user);
  // Cleared before the early return below, so that a password typed before a logout does not stay
  // in the edit when nothing is stored or there is no service.
  m_password->SetText(L"");
  CPelora* service = CUserData::Instance().GetService();
  std::wstring stored = CSettings::GetString(SettingKey::UserPawd, L"", kProtectedPasswordLength);
  if (!service || stored.empty())
    return;
  std::wstring password = service->DecodeText(stored, PasswordKey());
  if (CSettings::GetInt(SettingKey::SavePawd, 1) && !password.empty())
    m_password->SetText(password);
}

void CLoginDlg::ShowAgain() {
  LoadRemembered();
  // Login left the button disabled; the empty tip enables it again. No automatic login is tried
  // here, even with its box ticked.
  ShowTip(L"");
  ShowWindow(true);
  BringToFront();
}

void CLoginDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"selectchanged") {
    if (msg.pSender == m_savePassword)
      CSettings::SetInt(SettingKey::SavePawd, m_savePassword->IsSelected() ? 1 : 0);
    else if (msg.pSender == m_autoLogin)
      CSettings::SetInt(SettingKey::AutoLogin, m_autoLogin->IsSelected() ? 1 : 0);
  } else if (msg.sType == L"click") {
    OnClick(msg);
  } else if (msg.sType == L"return" && (msg.pSender == m_account || msg.pSender == m_password)) {
    Login();
  }
}

void CLoginDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (msg.pSender == m_loginBtn)
    Login();
  else if (name == L"btnClose")
    CData::Instance().Exit();
  else if (name == L"btnMin")
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

// Windows uses the low four bits of wParam itself in WM_SYSCOMMAND, so they are masked off before
// the comparison. Returning 0 without the base call keeps the default close handling from running
// too.
LRESULT CLoginDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Closing the login window from the desktop ends the program, as its close button does.
  if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    CData::Instance().Exit();
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CLoginDlg::Login() {
  std::string sessionId = WideToUtf8(CSettings::GetString(SettingKey::UserSid, L""));
  std::wstring account = m_account->GetText();
  std::wstring password = m_password->GetText();
  CSettings::SetString(SettingKey::UserName, account);
  CPelora* service = CUserData::Instance().GetService();
  std::wstring stored;
  if (m_savePassword->IsSelected() && service && !password.empty())
    stored = service->EncodeText(password, PasswordKey());
  // The text is empty when the box is not ticked, the service is missing or no password was typed.
  // Writing it anyway replaces a password remembered earlier.
  CSettings::SetString(SettingKey::UserPawd, stored);

  if (account.empty() || password.empty()) {
    ShowTip(L"username or password is empty");
    return;
  }
  if (!service) {
    ShowTip(L"账号服务不可用");
    return;
  }
  // Has to come before the next line, because ShowTip enables the button. From there the button
  // stays disabled until ShowTip is called again.
  ShowTip(L"");
  m_loginBtn->SetEnabled(false);
  TheLog().Write(1, "CLoginDlg::OnClick", "start login user: %s, LoginType:%d", WideToUtf8(account).c_str(),
                 GetServerEnvironment());
  service->LoginUser(WideToUtf8(account), WideToUtf8(password), sessionId);
}

void CLoginDlg::ShowTip(const std::wstring& text) {
  // An automatic login runs with the window hidden, so an error has to bring it up.
  if (!text.empty())
    ShowWindow(true);
  m_loginBtn->SetEnabled(true);
  m_tip->SetText(text);
  m_tip->SetToolTip(text);
}

// Losing the focus greys both edits, so on a move between them the old edit's event has to come
// before the new one's.
bool CLoginDlg::OnEditEvent(CEditUI* edit, TEventUI& event) {
  if (event.Type == UIEVENT_SETFOCUS)
    StyleEdits(edit);
  else if (event.Type == UIEVENT_KILLFOCUS)
    StyleEdits(nullptr);
  return true;
}

void CLoginDlg::StyleEdits(CEditUI* focused) {
  // With nullptr both flags are false and both edits get the blurred look.
  bool account = focused == m_account, password = focused == m_password;
  m_account->SetBorderColor(account ? kFocusColor : kBlurColor);
  m_accountLine->SetBkColor(account ? kFocusColor : kBlurColor);
  m_accountImg->SetBkImage(account ? L"username2.png" : L"username.png");
  m_password->SetBorderColor(password ? kFocusColor : kBlurColor);
  m_passwordLine->SetBkColor(password ? kFocusColor : kBlurColor);
  m_passwordImg->SetBkImage(password ? L"userpassword2.png" : L"userpassword.png");
}
