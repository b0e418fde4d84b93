#pragma once
// Places children left to right: fixed widths first, the rest shares what is left.
#include "CContainerUI.h"

class CHorizontalLayoutUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"HorizontalLayout"; }

protected:
  SIZE LayoutItems(const RECT& rc) override;
  long ContentHeight(long width) override;
};
