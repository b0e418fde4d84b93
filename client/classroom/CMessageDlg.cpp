/*
 * Runs the modal box: InitWindow fills the skin's controls from the stored texts, and ShowModal
 * blocks until a Close supplies the result. Texts must therefore be set before Run.
 */
#include "CMessageDlg.h"

#include "CControlUI.h"

#include "WinMessages.h"

void CMessageDlg::SetButtonTexts(const std::wstring& okText, const std::wstring& cancelText) {
  m_okText = okText;
  m_cancelText = cancelText;
}

UINT CMessageDlg::Run(HWND parent) {
  // A window that cannot be created reads to the caller like a closed one.
  if (!Create(parent, m_title, WS_POPUP | WS_CAPTION, 0))
    return kResultClosed;
  CenterWindow();
  return ShowModal();
}

void CMessageDlg::InitWindow() {
  auto set = [this](const wchar_t* name, const std::wstring& text) {
    CControlUI* control = FindControl(name);
    // An empty text keeps the skin's own.
    if (control && !text.empty())
      control->SetText(text);
  };
  set(L"lblTitle", m_title);
  set(L"btnOK", m_okText);
  set(L"btnCancel", m_cancelText);
  set(L"editContent", m_content);
}

void CMessageDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnOK")
    Close(kResultOk);
  else if (name == L"btnCancel")
    Close(kResultCancel);
  else if (name == L"btnClose")
    Close(kResultClosed);
}

LRESULT CMessageDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Gives a desktop close the same result as btnClose.
  if (uMsg == WM_SYSCOMMAND && wParam == SC_CLOSE) {
    Close(kResultClosed);
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
