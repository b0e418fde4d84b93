#pragma once
// An option that toggles on its own (no group).
#include "COptionUI.h"

class CCheckBoxUI : public COptionUI {
public:
  std::wstring GetClass() const override { return L"CheckBox"; }
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check, bool notify = true) { Selected(check, notify); }
};
