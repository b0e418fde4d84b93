#pragma once
// Shows one child at a time over the whole inner rectangle.
#include "CContainerUI.h"

class CTabLayoutUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"TabLayout"; }

  int GetCurSel() const { return m_iCurSel; }
  // Shows child `index`; sends "tabselect" (wParam new, lParam old). False when out of range.
  bool SelectItem(int index);
  bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;

private:
  void ApplySelection();

  int m_iCurSel = -1;
  int m_iInitSel = 0;
};
