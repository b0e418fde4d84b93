#pragma once
// Shape kind 6: a circle outline centred in the box, its diameter the box's longer side,
// so it reaches beyond the box on the shorter side.
#include "CDrawControl.h"

class CDrawCircle : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawCircle"; }

  // The circle's bounding square for the box.
  static RECT CircleSquare(const RECT& box);
  RECT PaintBounds() const override;

protected:
  void PaintShape(CRenderContext& rc) override;
};
