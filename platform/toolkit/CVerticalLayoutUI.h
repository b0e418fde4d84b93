#pragma once
// Stacks children top to bottom: fixed heights first, the rest shares what is left.
#include "CContainerUI.h"

class CVerticalLayoutUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"VerticalLayout"; }

protected:
  SIZE LayoutItems(const RECT& rc) override;
  long ContentHeight(long width) override;
};
