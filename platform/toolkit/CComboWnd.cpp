/*
 * Shows the combo's entries in a popup whose root is a list filled with copies of their texts, in
 * the same order, so an index in the list is also an index in the combo. Open creates the window,
 * WM_CREATE builds the list, and Notify passes a pick back. The window owns itself: after a
 * successful Open it is freed in OnFinalMessage.
 */
#include "CComboWnd.h"

#include "CComboUI.h"
#include "CListLabelElementUI.h"
#include "CListUI.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"

CComboWnd* CComboWnd::Open(CComboUI* owner) {
  CWindowWnd* host = owner->GetManager() ? owner->GetManager()->GetWindow() : nullptr;
  if (!host)
    return nullptr;
  auto* wnd = new CComboWnd(owner);
  const RECT& pos = owner->GetPos();
  POINT topLeft = host->ClientToScreen(POINT{pos.left, pos.bottom});
  SIZE box = owner->GetDropBoxSize();
  // A box width of 0 or less means as wide as the combo; the default size of 0 by 150 relies on
  // this.
  int width = static_cast<int>(box.cx > 0 ? box.cx : pos.right - pos.left);
  int height = static_cast<int>(box.cy > 0 ? box.cy : 150);
  if (!wnd->Create(host->GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, static_cast<int>(topLeft.x),
                   static_cast<int>(topLeft.y), width, height)) {
    delete wnd;
    return nullptr;
  }
  wnd->ShowWindow(true);
  return wnd;
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) {
    m_pm.Init(this);
    auto* list = new CListUI;
    list->SetBkColor(0xFFFFFFFF);
    list->SetBorderColor(0xFFA0A0A0);
    list->SetBorderSize(1);
    list->ApplyAttributeList(L"itemhotbkcolor=\"#FFE5F1FB\" itemselectedbkcolor=\"#FFCCE4F7\"");
    for (int i = 0; m_pOwner && i < m_pOwner->GetCount(); ++i) {
      auto* entry = new CListLabelElementUI;
      entry->SetText(m_pOwner->GetItemAt(i)->GetText());
      list->Add(entry);
    }
    // Marks the combo's current entry without notifying, since opening the box is not a choice.
    list->SelectItem(m_pOwner ? m_pOwner->GetCurSel() : -1, false);
    m_pm.AttachDialog(list);
    m_pm.AddNotifier(this);
    RECT rc = GetClientRect();
    m_pm.SetClientSize(SIZE{rc.right, rc.bottom});
    return 0;
  }
  if (uMsg == WM_ACTIVATE && wParam == WA_INACTIVE) {
    Close(IDCANCEL);
    return 0;
  }
  if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    Close(IDCANCEL);
    return 0;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
    return result;
  return DefWindowProc(uMsg, wParam, lParam);
}

void CComboWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != L"itemclick")
    return;
  auto* list = dynamic_cast<CListUI*>(m_pm.GetRoot());
  // Gives -1 if the sender is not an entry of the list; the box then closes without changing the
  // selection.
  int index = list ? list->GetItemIndex(msg.pSender) : -1;
  if (m_pOwner && index >= 0)
    m_pOwner->SelectItem(index);
  Close(IDOK);
}

void CComboWnd::ForgetOwner() {
  // Cleared before closing, so OnFinalMessage does not call DropClosed on a combo that is being
  // destroyed.
  m_pOwner = nullptr;
  Close(IDCANCEL);
}

void CComboWnd::OnFinalMessage(HWND) {
  if (m_pOwner)
    m_pOwner->DropClosed();
  delete this;
}
