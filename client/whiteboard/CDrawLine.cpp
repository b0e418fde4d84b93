/*
 * Draws one line between the first two mapped points; fewer draw nothing, further ones are
 * ignored.
 */
#include "CDrawLine.h"

#include "CRenderContext.h"

void CDrawLine::PaintShape(CRenderContext& rc) {
  if (m_record.points.size() < 2)
    return;
  POINT from = MapPoint(m_rcItem, m_record.points[0]);
  POINT to = MapPoint(m_rcItem, m_record.points[1]);
  rc.DrawLine(from.x, from.y, to.x, to.y);
}
