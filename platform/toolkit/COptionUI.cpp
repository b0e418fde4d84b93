/*
 * Gives a button a lasting selected state and deselects the other options of its group when it
 * gets selected. Activate runs the button's click and then Selected, which stores the state,
 * clears the others found in the manager's tree, repaints and notifies. Handlers may delete
 * controls at each of these steps, so both methods keep a dispatch scope open and ask WasReaped
 * before they touch a control again.
 */
#include "COptionUI.h"

#include "CPaintManagerUI.h"

#include <vector>

void COptionUI::Selected(bool selected, bool notify) {
  if (m_bSelected == selected)
    return;
  m_bSelected = selected;
  // Kept in a local because WasReaped must still be asked when this option itself is gone.
  CPaintManagerUI* manager = m_pManager;
  if (manager)
    manager->AccessibleNotify(this, CPaintManagerUI::AccessibleChange::State);
  // The manager notes removed controls only while a dispatch is open, so the scope has to span the
  // checks below.
  CPaintManagerUI::CDispatchScope scope(manager);
  if (selected && !m_sGroup.empty() && manager && manager->GetRoot()) {
    // Collected first: the notified handlers may change the tree.
    std::vector<COptionUI*> others;
    manager->GetRoot()->ForEach([&](CControlUI* c) {
      auto* other = dynamic_cast<COptionUI*>(c);
      if (other && other != this && other->m_sGroup == m_sGroup && other->m_bSelected)
        others.push_back(other);
    });
    // The others change first, so their "selectchanged" arrives before this option's own. With
    // `selected` false they do not search the group again.
    for (COptionUI* other : others) {
      if (manager->WasReaped(this))
        return;
      if (!manager->WasReaped(other))
        other->Selected(false, notify);
    }
  }
  Invalidate();
  if (notify)
    SendNotify(L"selectchanged");
}

bool COptionUI::Activate() {
  CPaintManagerUI* manager = m_pManager;
  CPaintManagerUI::CDispatchScope scope(manager);
  if (!CButtonUI::Activate())
    return false;
  // The click handler may have removed this option.
  if (manager && manager->WasReaped(this))
    return true;
  // Clicking the selected option of a group changes nothing and sends no "selectchanged"; without
  // a group each click flips the state.
  if (!m_sGroup.empty())
    Selected(true);
  else
    Selected(!m_bSelected);
  return true;
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"group")
    m_sGroup = value;
  else if (name == L"selected")
    m_bInitSelected = m_bSelected = ToBool(value);
  else if (name == L"selectedimage")
    m_selectedImage = ToImageSpec(value);
  else if (name == L"selectedhotimage")
    m_selectedHotImage = ToImageSpec(value);
  else if (name == L"selectedtextcolor")
    m_dwSelectedTextColor = ToColor(value);
  else if (name == L"selectedbkcolor")
    m_dwSelectedBkColor = ToColor(value);
  else if (name == L"selectedhotbkcolor")
    m_dwSelectedHotBkColor = ToColor(value);
  else
    CButtonUI::SetAttribute(name, value);
}

void COptionUI::DoInit() {
  // A skin may mark several options of a group selected; the last one wins, silently.
  if (m_bInitSelected) {
    // Cleared first, or Selected would see no change and return before it deselects the others.
    m_bSelected = false;
    Selected(true, false);
  }
}

// A colour of 0 means not set. A disabled option falls back to the button's colours even while
// selected.
DWORD COptionUI::CurrentTextColor() const {
  if (m_bSelected && m_dwSelectedTextColor && IsEnabled())
    return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

void COptionUI::SetSelectedBkColor(DWORD argb) {
  m_dwSelectedBkColor = argb;
  Invalidate();
}

DWORD COptionUI::CurrentBkColor() const {
  if (m_bSelected && IsEnabled()) {
    if ((m_uButtonState & UISTATE_HOT) && m_dwSelectedHotBkColor)
      return m_dwSelectedHotBkColor;
    if (m_dwSelectedBkColor)
      return m_dwSelectedBkColor;
  }
  return CButtonUI::CurrentBkColor();
}

// Selected and hot goes before selected, and the button's own picture comes last, so a skin may
// leave out either one.
const TImageSpec* COptionUI::StateImage() const {
  if (m_bSelected && IsEnabled()) {
    if ((m_uButtonState & UISTATE_HOT) && !m_selectedHotImage.Empty())
      return &m_selectedHotImage;
    if (!m_selectedImage.Empty())
      return &m_selectedImage;
  }
  return CButtonUI::StateImage();
}
