#pragma once
// The control side of the line, rectangle, path, arrow and circle shapes: it takes its
// box from the record at every layout and paints the shape where the background picture
// would go. Shapes only display: disabled and blind to the mouse.
#include "CControlUI.h"
#include "CDraw.h"

class CDrawControl : public CControlUI, public CDraw {
public:
  CDrawControl(const ShapeRecord& record, const RECT& imageRect);

  // `rc` is the board's area; the control takes the record's box scaled onto it.
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // Strokes may reach beyond the box (a flat line has an empty one), so painting is
  // decided by PaintBounds rather than the box alone.
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;
  void PaintBkImage(CRenderContext& rc) override;
  RECT PaintBounds() const override;

protected:
  virtual void PaintShape(CRenderContext& rc) = 0;
};
