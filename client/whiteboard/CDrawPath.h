#pragma once
// Shape kind 3: a free-hand polyline through all points.
#include "CDrawControl.h"

class CDrawPath : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawPath"; }

protected:
  void PaintShape(CRenderContext& rc) override;
};
