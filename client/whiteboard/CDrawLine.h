#pragma once
// Shape kind 1: a straight line from the first point to the second.
#include "CDrawControl.h"

class CDrawLine : public CDrawControl {
public:
  using CDrawControl::CDrawControl;
  std::wstring GetClass() const override { return L"DrawLine"; }

protected:
  void PaintShape(CRenderContext& rc) override;
};
