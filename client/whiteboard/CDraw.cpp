/*
 * Holds what is needed to place one shape record on a target area: its points, pen and scales. The
 * constructor thins the points and picks the pen width once. CalcXYScale has to run for an area
 * before ShapeBox, which multiplies by the scales it sets; MapPoint then places points inside that
 * box.
 */
#include "CDraw.h"

#include "CLogFile.h"
#include "CRenderContext.h"

#include <cmath>

namespace {

// Beyond this a coordinate is off any screen; curves that large would only cost time.
constexpr double kCoordLimit = 32768.0;

// Picks evenly spaced points and keeps both ends. If the limit were 4, ten points would give step
// 3 and keep 0, 3, 6 and 9.
void ThinOut(std::vector<ShapeRecord::Point>& points) {
  if (points.size() <= CDraw::kMaxPoints)
    return;
  std::vector<ShapeRecord::Point> kept;
  kept.reserve(CDraw::kMaxPoints);
  double step = static_cast<double>(points.size() - 1) / (CDraw::kMaxPoints - 1);
  for (size_t i = 0; i < CDraw::kMaxPoints; ++i)
    kept.push_back(points[static_cast<size_t>(std::lround(i * step))]);
  points.swap(kept);
}

}  // namespace

CDraw::CDraw(const ShapeRecord& record, const RECT& imageRect)
    : m_record(record), m_imageRect(imageRect), m_penWidth(PenWidthFor(record.lineWidth)) {
  ThinOut(m_record.points);
}

int CDraw::PenWidthFor(int lineWidth) {
  if (lineWidth <= 4)
    return 3;
  if (lineWidth <= 6)
    return 5;
  if (lineWidth <= 10)
    return 7;
  return 5;
}

long CDraw::Trunc(double value) {
  // NaN would pass both limits below, and converting it to long is undefined.
  if (std::isnan(value))
    return 0;
  if (value > kCoordLimit)
    return static_cast<long>(kCoordLimit);
  if (value < -kCoordLimit)
    return static_cast<long>(-kCoordLimit);
  return static_cast<long>(value);
}

void CDraw::CalcXYScale(const RECT& area) {
  m_scaleX = static_cast<float>(area.right - area.left) / static_cast<float>(m_imageRect.right - m_imageRect.left);
  m_scaleY = static_cast<float>(area.bottom - area.top) / static_cast<float>(m_imageRect.bottom - m_imageRect.top);
  // NaN (an empty picture over an empty area) fails the comparison, so test the good case.
  if (std::fabs(m_scaleX) > 0.01f && std::fabs(m_scaleY) > 0.01f && std::isfinite(m_scaleX) &&
      std::isfinite(m_scaleY))
    return;
  TheLog().Write(3, "CDraw::CalcXYScale", "size error! draw: %d, %d, %d, %d, Img:%d, %d, %d, %d",
                 static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.right),
                 static_cast<int>(area.bottom), static_cast<int>(m_imageRect.left), static_cast<int>(m_imageRect.top),
                 static_cast<int>(m_imageRect.right), static_cast<int>(m_imageRect.bottom));
  // Scales too small or not finite fall back to the picture's own size.
  m_scaleX = 1.0f;
  m_scaleY = 1.0f;
}

RECT CDraw::ShapeBox(const RECT& area) const {
  // Picture 800 wide, area 400 wide: scale 0.5, so x 10 lands 5 right of the area's edge.
  long left = area.left + Trunc(static_cast<double>(m_record.x * m_scaleX));
  long top = area.top + Trunc(static_cast<double>(m_record.y * m_scaleY));
  return RECT{left, top, left + Trunc(static_cast<double>(m_record.width * m_scaleX)),
              top + Trunc(static_cast<double>(m_record.height * m_scaleY))};
}

// Points are fractions of the box: 0.25 in a box from 100 to 300 gives 150.
POINT CDraw::MapPoint(const RECT& box, const ShapeRecord::Point& point) {
  long width = box.right - box.left, height = box.bottom - box.top;
  return POINT{box.left + Trunc(static_cast<double>(point.x) * width),
               box.top + Trunc(static_cast<double>(point.y) * height)};
}

void CDraw::UsePen(CRenderContext& rc) const {
  rc.SetAntiAlias(false);
  rc.SetPen(m_penWidth, Color());
}

// Replaces the record's top byte, so the pen is opaque: 0x00123456 becomes 0xFF123456.
DWORD CDraw::Color() const { return 0xFF000000u | (m_record.color & 0x00FFFFFFu); }
