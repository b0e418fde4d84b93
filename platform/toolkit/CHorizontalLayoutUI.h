#pragma once
// Places children left to right: fixed widths first, the rest shares what is left. A wrapping
// layout (skin "wrap") that is too narrow for its children puts them on more lines, one below
// the other, each as tall as its tallest child; with "autoheight" it asks for their height.
#include "CContainerUI.h"

class CHorizontalLayoutUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"HorizontalLayout"; }
  bool IsWrap() const { return m_bWrap; }
  void SetWrap(bool wrap);
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
  SIZE LayoutItems(const RECT& rc) override;
  long ContentHeight(long width) override;

private:
  bool m_bWrap = false;
};
