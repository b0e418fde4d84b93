/*
 * Reports a press on a list entry and then selects it through the owning list, and tints the
 * entry's background while it is hovered or selected.
 */
#include "CListContainerElementUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"

bool CListContainerElementUI::IsSelected() const { return m_pOwner && m_pOwner->GetCurSel() == GetIndex(); }

int CListContainerElementUI::GetIndex() const {
  return m_pOwner ? m_pOwner->GetItemIndexOf(const_cast<CListContainerElementUI*>(this)) : -1;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
    {
      if (!IsEnabled() || !m_pOwner)
        return;
      // Copied to a local, so that after the notification no member is read before WasReaped has
      // ruled out a removed entry.
      CPaintManagerUI* manager = m_pManager;
      CPaintManagerUI::CDispatchScope scope(manager);
      SendNotify(L"itemclick");
      // The click handler may have removed this entry or emptied the list.
      if ((manager && manager->WasReaped(this)) || !m_pOwner || GetIndex() < 0)
        return;
      // The index is looked up afresh, as the handler may have shifted the entries.
      m_pOwner->SelectItem(GetIndex());
      return;
    }
    case UIEVENT_BUTTONUP:
      return;
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      return;
    default:
      CContainerUI::DoEvent(event);
  }
}

void CListContainerElementUI::PaintBkColor(CRenderContext& rc) {
  CContainerUI::PaintBkColor(rc);
  if (!m_pOwner)
    return;
  DWORD overlay = IsSelected() ? m_pOwner->GetItemSelectedBkColor() : m_bHot ? m_pOwner->GetItemHotBkColor() : 0;
  // The top byte is the alpha: a colour of 0 draws no overlay, while 0xFFCCE4F7 gives 0xFF and is
  // filled.
  if (overlay >> 24)
    rc.FillRect(m_rcItem, overlay);
}
