/*
 * One index, m_iCurSel, decides which child is visible, and ApplySelection carries it over to the
 * children after each insertion, removal or switch. Only SelectItem reports a change; the other
 * paths adjust the index silently. The index is -1 while there are no children.
 */
#include "CTabLayoutUI.h"

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount())
    return false;
  if (index == m_iCurSel)
    return true;
  int old = m_iCurSel;
  m_iCurSel = index;
  ApplySelection();
  NeedUpdate();
  SendNotify(L"tabselect", static_cast<WPARAM>(index), old);
  return true;
}

void CTabLayoutUI::ApplySelection() {
  for (int i = 0; i < GetCount(); ++i)
    m_items[i]->SetVisible(i == m_iCurSel);
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index))
    return false;
  // The first child becomes the selection; later the index follows its child, so inserting at 1
  // while 2 is selected makes it 3.
  if (m_iCurSel < 0)
    m_iCurSel = index;
  else if (index <= m_iCurSel)
    ++m_iCurSel;
  ApplySelection();
  return true;
}

bool CTabLayoutUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* item = GetItemAt(index);
  if (!item)
    return false;
  // An item handed back to the caller may have been hidden as an unselected page, so it is shown
  // again.
  if (doNotDestroy)
    item->SetVisible(true);
  if (!CContainerUI::RemoveAt(index, doNotDestroy))
    return false;
  // Removing the selected child selects the one that moves into its place, or the previous one if
  // it was last; removing the only child gives -1.
  if (index < m_iCurSel || m_iCurSel >= GetCount())
    --m_iCurSel;
  ApplySelection();
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid")
    m_iInitSel = static_cast<int>(uiattr::ToInt(value));
  else
    CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::DoInit() {
  if (m_iInitSel >= 0 && m_iInitSel < GetCount() && m_iCurSel != m_iInitSel) {
    m_iCurSel = m_iInitSel;
    ApplySelection();
  }
}
