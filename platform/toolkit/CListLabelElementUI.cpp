/*
 * Sizes a one-line text entry from the owner's item font and draws it in the owner's text colour.
 */
#include "CListLabelElementUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "detail/PaintManagerImpl.h"

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  if (m_cxyFixed.cy > 0 || !m_pManager)
    return CListContainerElementUI::EstimateSize(available);
  int font = m_pOwner ? m_pOwner->GetItemFont() : -1;
  // Only the height comes from the font: 15 pixels of text give an entry 21 high.
  return SIZE{m_cxyFixed.cx, m_pManager->GetImpl().Font(*m_pManager, font, 0).metrics.height() + 6};
}

void CListLabelElementUI::PaintText(CRenderContext& rc) {
  // An owner colour of 0 counts as unset and gives opaque black.
  DWORD color = m_pOwner && m_pOwner->GetItemTextColor() ? m_pOwner->GetItemTextColor() : 0xFF000000;
  RECT box{m_rcItem.left + 4, m_rcItem.top, m_rcItem.right - 4, m_rcItem.bottom};
  rc.DrawText(m_sText, box, color, m_pOwner ? m_pOwner->GetItemFont() : -1, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}
