#pragma once
// A label that shows markup and wraps its lines by default (chat entries, notices).
#include "CLabelUI.h"

class CTextUI : public CLabelUI {
public:
  CTextUI();
  std::wstring GetClass() const override { return L"Text"; }
};
