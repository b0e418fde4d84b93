/*
 * Keeps one selected index in step with a scrolling column of entries. Adding and removing entries
 * shift or clear that index silently; only SelectItem sends "itemselect". Entries get this list as
 * their owner when added and ask it for their index, colours and selection. Navigation keys become
 * an index that is selected first and scrolled into view afterwards.
 */
#include "CListUI.h"

#include "CListContainerElementUI.h"
#include "CPaintManagerUI.h"

#include <algorithm>

CListUI::CListUI() { EnableScrollBar(true, false); }

bool CListUI::SelectItem(int index, bool notify) {
  if (index < -1 || index >= GetCount())
    return false;
  if (index == m_iCurSel)
    return true;
  int old = m_iCurSel;
  m_iCurSel = index;
  if (CControlUI* previous = GetItemAt(old))
    previous->Invalidate();
  if (CControlUI* current = GetItemAt(index))
    current->Invalidate();
  // Sent after m_iCurSel has changed, so a handler already reads the new selection. Clearing
  // passes -1 as a WPARAM, which must be cast back to int.
  if (notify)
    SendNotify(L"itemselect", static_cast<WPARAM>(index), old);
  return true;
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!CVerticalLayoutUI::AddAt(control, index))
    return false;
  if (auto* element = dynamic_cast<CListContainerElementUI*>(control))
    element->SetOwner(this);
  // Keeps the same entry selected: with 2 selected, an insertion at 1 makes it 3.
  if (m_iCurSel >= index)
    ++m_iCurSel;
  return true;
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  // Done before the removal, while the index still finds the entry; one that outlives its place
  // here must not go on calling this list.
  if (auto* element = dynamic_cast<CListContainerElementUI*>(GetItemAt(index)); element && doNotDestroy)
    element->SetOwner(nullptr);
  if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy))
    return false;
  // With 3 selected, removing 1 leaves 2, and removing 3 itself leaves no selection.
  if (index == m_iCurSel)
    m_iCurSel = -1;
  else if (index < m_iCurSel)
    --m_iCurSel;
  return true;
}

void CListUI::RemoveAll() {
  m_iCurSel = -1;
  CVerticalLayoutUI::RemoveAll();
}

void CListUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"itemhotbkcolor")
    m_dwItemHotBkColor = ToColor(value);
  else if (name == L"itemselectedbkcolor")
    m_dwItemSelectedBkColor = ToColor(value);
  else if (name == L"itemtextcolor")
    m_dwItemTextColor = ToColor(value);
  else if (name == L"itemfont")
    m_iItemFont = static_cast<int>(ToInt(value, -1));
  else
    CVerticalLayoutUI::SetAttribute(name, value);
}

void CListUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN && IsEnabled()) {
    OnKeyDown(event.wParam);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::OnKeyDown(WPARAM key) {
  int last = GetCount() - 1;
  if (last < 0)
    return;
  if ((key == VK_RETURN || key == VK_SPACE) && GetItemAt(m_iCurSel)) {
    // As a press on the entry.
    if (m_pManager)
      m_pManager->SendNotify(GetItemAt(m_iCurSel), L"itemclick");
    return;
  }
  // With nothing selected (-1), Up and Down both give 0, the first entry. Other keys give -1 and
  // are ignored.
  int next = key == VK_UP     ? std::max(m_iCurSel - 1, 0)
             : key == VK_DOWN ? std::min(m_iCurSel + 1, last)
             : key == VK_HOME ? 0
             : key == VK_END  ? last
                              : -1;
  if (next < 0)
    return;
  CPaintManagerUI* manager = m_pManager;
  CPaintManagerUI::CDispatchScope scope(manager);
  SelectItem(next);
  // The selection's handler may have removed the list.
  if (manager && manager->WasReaped(this))
    return;
  EnsureVisible(next);
}

void CListUI::EnsureVisible(int index) {
  CControlUI* item = GetItemAt(index);
  if (!item || !m_pVerticalScrollBar)
    return;
  // Pending layout is settled first, because the comparison below needs current positions.
  if (m_pManager)
    m_pManager->UpdateLayout();
  RECT inner = InnerRect();
  const RECT& rc = item->GetPos();
  SIZE pos = GetScrollPos();
  // An entry at 110 to 130 in a view of 0 to 100 scrolls 30 further down; one already in view
  // leaves the position as it is.
  if (rc.top < inner.top)
    pos.cy -= inner.top - rc.top;
  else if (rc.bottom > inner.bottom)
    pos.cy += rc.bottom - inner.bottom;
  SetScrollPos(pos);
}
