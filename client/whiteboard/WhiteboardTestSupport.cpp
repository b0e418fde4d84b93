/*
 * Builds shape records and a window-less board for the painting tests, and reads colours back from
 * the result. The rig uses one size for the client area and the picture, so a pixel's coordinates
 * are also a position on the board. CountColor relies on IsColor for each pixel.
 */
#include "WhiteboardTestSupport.h"

#include "CRenderContext.h"

#include <QPainter>

#include <cstdlib>

namespace wbtest {

CPaintRig::CPaintRig(SIZE size) : m_board(new CContainerUI), m_size(size) {
  CPaintManagerUI::EnsureApplication();
  m_board->SetBkColor(0xFFFFFFFF);
  m_pm.AttachDialog(m_board);
  m_pm.SetClientSize(size);
}

void CPaintRig::Resize(SIZE size) {
  m_size = size;
  m_pm.SetClientSize(size);
}

QImage CPaintRig::Paint() {
  QImage image(static_cast<int>(m_size.cx), static_cast<int>(m_size.cy), QImage::Format_ARGB32);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter painter(&image);
  CRenderContext rc(painter, &m_pm);
  m_pm.Paint(rc, RECT{0, 0, m_size.cx, m_size.cy});
  return image;
}

ShapeRecord Shape(unsigned type, float x, float y, float w, float h, std::vector<ShapeRecord::Point> points,
                  std::uint32_t color, int lineWidth) {
  ShapeRecord record;
  record.pageKey = "00020001";
  // Shapes of the same type get the same id, so a test that tells shapes apart by id sets its own.
  record.shapeId = "s" + std::to_string(type);
  record.operation = "shapeAdd";
  record.shapeType = type;
  record.x = x;
  record.y = y;
  record.width = w;
  record.height = h;
  record.points = std::move(points);
  record.color = color;
  record.lineWidth = lineWidth;
  return record;
}

// Each channel may differ by up to 39, which lets smoothed edges count: green 0xAA matches 131 to
// 209. Points outside the picture never match, so CountColor may be given a rectangle that
// overhangs.
bool IsColor(const QImage& image, int x, int y, std::uint32_t rgb) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return false;
  QRgb pixel = image.pixel(x, y);
  return std::abs(qRed(pixel) - static_cast<int>((rgb >> 16) & 0xFF)) < 40 &&
         std::abs(qGreen(pixel) - static_cast<int>((rgb >> 8) & 0xFF)) < 40 &&
         std::abs(qBlue(pixel) - static_cast<int>(rgb & 0xFF)) < 40;
}

int CountColor(const QImage& image, const RECT& area, std::uint32_t rgb) {
  int count = 0;
  for (long y = area.top; y < area.bottom; ++y)
    for (long x = area.left; x < area.right; ++x)
      count += IsColor(image, static_cast<int>(x), static_cast<int>(y), rgb);
  return count;
}

}  // namespace wbtest
