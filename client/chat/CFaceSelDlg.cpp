#include "CFaceSelDlg.h"

#include "CFaceCtrl.h"
#include "CPaintManagerUI.h"
#include "MsgPayload.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>

CFaceSelDlg* CFaceSelDlg::Open(HWND parent, POINT anchor) {
  auto* picker = new CFaceSelDlg(parent);
  RECT desktop = GetDesktopRect();
  long left = std::clamp(anchor.x, desktop.left, std::max(desktop.left, desktop.right - kWidth));
  long top = std::clamp(anchor.y - kHeight, desktop.top, std::max(desktop.top, desktop.bottom - kHeight));
  if (!picker->Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW, static_cast<int>(left), static_cast<int>(top),
                      kWidth, kHeight)) {
    delete picker;
    return nullptr;
  }
  picker->ShowWindow(true);
  picker->BringToFront();
  return picker;
}

CControlUI* CFaceSelDlg::CreateControl(const std::wstring& className) {
  return className == L"CFaceCtrl" ? new CFaceCtrl : nullptr;
}

void CFaceSelDlg::InitWindow() {
  m_grid = dynamic_cast<CFaceCtrl*>(FindControl(L"faceCtrl"));
  if (m_grid) {
    m_grid->LoadConfig(kFaceFolder, kFaceList);
    // The keyboard that opened the picker goes on in the grid.
    m_grid->SetFocus();
  }
}

void CFaceSelDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"click" && msg.pSender == m_grid) {
    m_picked = static_cast<int>(msg.wParam);
    Close();
    return;
  }
  WindowImplBase::Notify(msg);
}

LRESULT CFaceSelDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The picker has no windows of its own to hand the activation to: losing it means the
  // user went elsewhere.
  if (uMsg == WM_ACTIVATE && wParam == WA_INACTIVE)
    Close();
  else if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE)
    Close();  // as a click elsewhere does: nothing picked
  else if (uMsg == WM_CLOSE && m_picked >= 0) {
    auto payload = std::make_unique<MsgPayload>();
    payload->i0 = m_picked;
    m_picked = -1;
    PostMessage(m_parent, WM_MAIN_COMMAND, kPickedCommand, std::move(payload));
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CFaceSelDlg::OnFinalMessage(HWND) { delete this; }
