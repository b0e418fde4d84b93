#pragma once
// A list or combo entry that is just a line of text.
#include "CListContainerElementUI.h"

class CListLabelElementUI : public CListContainerElementUI {
public:
  std::wstring GetClass() const override { return L"ListLabelElement"; }

  SIZE EstimateSize(SIZE available) override;
  void PaintText(CRenderContext& rc) override;
};
