#pragma once
// Shape kind 3: a free-hand polyline through all points.
#include "CDrawControl.h"

class CDrawPath : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawPath"; }
  // When this path is `before` with points added (a stroke the teacher is still drawing),
  // true with what the new piece touches: the rest of the stroke is unchanged.
  bool GrowthOver(const CDrawPath& before, RECT& growth) const;

protected:
  void PaintShape(CRenderContext& rc) override;
};
