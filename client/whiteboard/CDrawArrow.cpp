/*
 * Strokes an arrow as three lines, working out the head in board pixels after both points are
 * mapped.
 */
#include "CDrawArrow.h"

#include "CRenderContext.h"

#include <cmath>

namespace {
constexpr double kHead = 12.0;
}

void CDrawArrow::HeadEnds(POINT from, POINT to, POINT& left, POINT& right) {
  // For a shaft pointing right with its tip at (100, 50), a is 12 and b is 0, so the ends are (88,
  // 62) and (88, 38). Coinciding points count as pointing right.
  double angle = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
  double a = kHead * std::cos(angle), b = kHead * std::sin(angle);
  left = POINT{Trunc(to.x - a - b), Trunc(to.y - b + a)};
  right = POINT{Trunc(to.x - a + b), Trunc(to.y - b - a)};
}

void CDrawArrow::PaintShape(CRenderContext& rc) {
  if (m_record.points.size() < 2)
    return;
  POINT from = MapPoint(m_rcItem, m_record.points[0]);
  POINT to = MapPoint(m_rcItem, m_record.points[1]);
  rc.DrawLine(from.x, from.y, to.x, to.y);
  POINT left, right;
  HeadEnds(from, to, left, right);
  rc.DrawLine(to.x, to.y, left.x, left.y);
  rc.DrawLine(to.x, to.y, right.x, right.y);
}
