#include "CDrawPath.h"

#include "CRenderContext.h"

#include <algorithm>

bool CDrawPath::GrowthOver(const CDrawPath& before, RECT& growth) const {
  const auto& old = before.m_record.points;
  const auto& now = m_record.points;
  if (old.size() < 2 || now.size() <= old.size() || !(before.m_rcItem == m_rcItem) || before.m_penWidth != m_penWidth ||
      before.m_record.color != m_record.color)
    return false;
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i].x != now[i].x || old[i].y != now[i].y)
      return false;
  POINT first = MapPoint(m_rcItem, old.back());
  growth = RECT{first.x, first.y, first.x + 1, first.y + 1};
  for (size_t i = old.size(); i < now.size(); ++i) {
    POINT p = MapPoint(m_rcItem, now[i]);
    growth = RECT{std::min(growth.left, p.x), std::min(growth.top, p.y), std::max(growth.right, p.x + 1),
                  std::max(growth.bottom, p.y + 1)};
  }
  // The old end becomes a joint, whose corner may reach twice the pen from the point.
  long reach = 2 * m_penWidth + 2;
  growth = RECT{growth.left - reach, growth.top - reach, growth.right + reach, growth.bottom + reach};
  return true;
}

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
