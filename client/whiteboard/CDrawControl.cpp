/*
 * Places a shape from its record at layout and strokes it during the background-image step of
 * painting.
 */
#include "CDrawControl.h"

#include <algorithm>

namespace {

// Room for the arrow head (12·√2) beyond the box, besides the pen.
constexpr long kHeadReach = 18;

}  // namespace

CDrawControl::CDrawControl(const ShapeRecord& record, const RECT& imageRect) : CDraw(record, imageRect) {
  SetEnabled(false);
  SetMouseEnabled(false);
}

void CDrawControl::SetPos(RECT rc, bool needInvalidate) {
  // The scale comes first because the box is the record's, scaled onto the board.
  CalcXYScale(rc);
  CControlUI::SetPos(ShapeBox(rc), needInvalidate);
}

RECT CDrawControl::PaintBounds() const {
  long reach = m_penWidth + kHeadReach;
  return RECT{m_rcItem.left - reach, m_rcItem.top - reach, m_rcItem.right + reach, m_rcItem.bottom + reach};
}

void CDrawControl::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  RECT bounds = PaintBounds();
  // Rectangles that merely share an edge do not overlap, hence the "or equal" tests.
  if (bounds.right <= rcPaint.left || rcPaint.right <= bounds.left || bounds.bottom <= rcPaint.top ||
      rcPaint.bottom <= bounds.top)
    return;
  PaintBkColor(rc);
  PaintBkImage(rc);
  PaintBorder(rc);
}

void CDrawControl::PaintBkImage(CRenderContext& rc) {
  CControlUI::PaintBkImage(rc);
  // The shapes' PaintShape methods pass no pen of their own, so it must be set before they draw.
  UsePen(rc);
  PaintShape(rc);
}
