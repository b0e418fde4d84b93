#include "CDrawPath.h"

#include "CRenderContext.h"

void CDrawPath::PaintShape(CRenderContext& rc) {
  if (m_record.points.size() < 2)
    return;
  // Points that land on the same pixel add nothing but work: a dense stroke shown small
  // collapses to the pixels it covers.
  std::vector<POINT> mapped;
  mapped.reserve(m_record.points.size());
  for (const ShapeRecord::Point& point : m_record.points) {
    POINT p = MapPoint(m_rcItem, point);
    if (mapped.empty() || p.x != mapped.back().x || p.y != mapped.back().y)
      mapped.push_back(p);
  }
  if (mapped.size() == 1)
    mapped.push_back(mapped.front());
  rc.DrawPolyline(mapped);
}
