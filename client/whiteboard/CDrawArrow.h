#pragma once
// Shape kind 5: a line from the first point to the second with a two-stroke head at the
// second, each stroke about 17 screen pixels long whatever the page's scale.
#include "CDrawControl.h"

class CDrawArrow : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawArrow"; }

  // The ends of the two head strokes for a shaft from `from` to the tip `to`.
  static void HeadEnds(POINT from, POINT to, POINT& left, POINT& right);

protected:
  void PaintShape(CRenderContext& rc) override;
};
