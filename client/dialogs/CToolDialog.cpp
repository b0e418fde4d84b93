/*
 * Every close request ends in CloseDialog, which hides the window instead of destroying it, so
 * EnsureCreated finds it again at the next show and its controls keep their state.
 */
#include "CToolDialog.h"

#include "CLogFile.h"
#include "TextConv.h"
#include "WinMessages.h"

bool CToolDialog::IsOpen() const { return GetHWND() && IsVisible(); }

void CToolDialog::CloseDialog() {
  if (GetHWND())
    ShowWindow(false, false);
}

bool CToolDialog::EnsureCreated(HWND parent) {
  if (GetHWND())
    return true;
  // The parent is stored before Create, so it is already set while the window is being built. A
  // later call with a window in place leaves it unchanged.
  m_parent = parent;
  if (Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW))
    return true;
  TheLog().Write(3, "CToolDialog::EnsureCreated", "%s could not be created",
                 WideToUtf8(GetWindowClassName()).c_str());
  return false;
}

void CToolDialog::ShowAt(POINT topLeft, SIZE size) {
  MoveWindow(topLeft.x, topLeft.y, size.cx, size.cy);
  ShowWindow(true, false);
  BringToFront();
}

POINT CToolDialog::CentreOnClient(HWND parent, SIZE size) {
  CWindowWnd* owner = CWindowWnd::FromHandle(parent);
  if (!owner)
    return POINT{0, 0};
  RECT client = owner->GetClientRect();
  POINT centre = owner->ClientToScreen(POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
  return POINT{centre.x - size.cx / 2, centre.y - size.cy / 2};
}

LRESULT CToolDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
  // before the comparison.
  if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    CloseDialog();
    return 0;
  }
  if (uMsg == WM_CLOSE) {
    // Close(result) from a button: keep the window for the next time.
    CloseDialog();
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}
