#pragma once
// A scrolling vertical list of entries (CListContainerElementUI or CListLabelElementUI)
// with one selected entry. A press on an entry sends "itemclick" (sender: the entry) and
// selects it; a change of selection sends "itemselect" (wParam new, lParam old index).
// With the focus, Up, Down, Home and End select and show an entry, and Enter or Space press
// the selected one.
#include "CVerticalLayoutUI.h"
#include "IListOwnerUI.h"

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
  CListUI();
  std::wstring GetClass() const override { return L"List"; }

  int GetCurSel() const override { return m_iCurSel; }
  // -1 clears the selection. False for other indices out of range.
  bool SelectItem(int index, bool notify = true) override;
  int GetItemIndexOf(CControlUI* item) const override { return GetItemIndex(item); }
  DWORD GetItemHotBkColor() const override { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedBkColor() const override { return m_dwItemSelectedBkColor; }
  DWORD GetItemTextColor() const override { return m_dwItemTextColor; }
  int GetItemFont() const override { return m_iItemFont; }

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

  // Scrolls so that entry `index` is fully visible.
  void EnsureVisible(int index);

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled() && GetCount() > 0; }
  void DoEvent(TEventUI& event) override;

private:
  void OnKeyDown(WPARAM key);

  int m_iCurSel = -1;
  DWORD m_dwItemHotBkColor = 0;
  DWORD m_dwItemSelectedBkColor = 0xFFCCE4F7;
  DWORD m_dwItemTextColor = 0;
  int m_iItemFont = -1;
};
