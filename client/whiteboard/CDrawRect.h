#pragma once
// Shape kind 2: the outline of the box, the stroke inside it.
#include "CDrawControl.h"

class CDrawRect : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawRect"; }

protected:
  void PaintShape(CRenderContext& rc) override;
};
