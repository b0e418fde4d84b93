/*
 * Draws a circle as a rounded rectangle whose corner size equals its side.
 */
#include "CDrawCircle.h"

#include "CRenderContext.h"

#include <algorithm>

RECT CDrawCircle::CircleSquare(const RECT& box) {
  // A 100 by 40 box at (0, 0) gives r = 50 and centre (50, 20), so the square is (0, -30, 100,
  // 70).
  long r = std::max(box.right - box.left, box.bottom - box.top) / 2;
  float cx = static_cast<float>(box.left + box.right) / 2, cy = static_cast<float>(box.top + box.bottom) / 2;
  return RECT{Trunc(cx - r), Trunc(cy - r), Trunc(cx + r), Trunc(cy + r)};
}

void CDrawCircle::PaintShape(CRenderContext& rc) {
  if (m_record.points.size() < 2)
    return;
  RECT square = CircleSquare(m_rcItem);
  long diameter = square.right - square.left;
  rc.DrawRoundRect(square, static_cast<int>(diameter), static_cast<int>(diameter));
}

RECT CDrawCircle::PaintBounds() const {
  // DoPaint skips a shape by these bounds, so the part of the circle beyond the box must count
  // too.
  RECT square = CircleSquare(m_rcItem);
  RECT box = CDrawControl::PaintBounds();
  return RECT{std::min(box.left, square.left), std::min(box.top, square.top), std::max(box.right, square.right),
              std::max(box.bottom, square.bottom)};
}
