/*
 * Keeps a control's drawing in an image and copies it to the window at each paint. Invalidate
 * gathers changed rectangles in window coordinates, or marks everything through m_dirty; Paint has
 * the caller's `draw` renew just those parts and then copies the whole image. A new area, a new
 * pixel ratio or a missing image leads to a full redraw.
 */
#include "CPaintLayer.h"

#include "CRenderContext.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>

struct CPaintLayer::Impl {
  QImage image;
  RECT area;
  qreal scale = 1;
  QRegion damage;  // window coordinates
};

namespace {

QRect ToQRect(const RECT& rc) {
  return QRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right - rc.left),
               static_cast<int>(rc.bottom - rc.top));
}

// Built from left plus width, as QRect::right() lies one pixel inside the exclusive edge of a
// RECT.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

CPaintLayer::CPaintLayer() : m_impl(std::make_unique<Impl>()) {}

CPaintLayer::~CPaintLayer() = default;

void CPaintLayer::Invalidate(const RECT& rc) {
  // With a full redraw already due, single pieces add nothing.
  if (m_dirty || rc.right <= rc.left || rc.bottom <= rc.top)
    return;
  // Past a few dozen pieces (a burst of changes) one redraw of everything is cheaper than
  // keeping the pieces apart.
  constexpr int kMostPieces = 48;
  m_impl->damage += ToQRect(rc);
  if (m_impl->damage.rectCount() > kMostPieces) {
    m_impl->damage = QRegion();
    m_dirty = true;
  }
}

void CPaintLayer::Release() {
  m_impl->image = QImage();
  m_dirty = true;
}

void CPaintLayer::Paint(CRenderContext& rc, const RECT& area,
                        const std::function<void(CRenderContext&, const RECT&)>& draw) {
  int width = static_cast<int>(area.right - area.left), height = static_cast<int>(area.bottom - area.top);
  if (width <= 0 || height <= 0)
    return;
  Impl& impl = *m_impl;
  bool moved = area.left != impl.area.left || area.top != impl.area.top || area.right != impl.area.right ||
               area.bottom != impl.area.bottom;
  // Drawn with the pixels the screen has, so that a scaling screen shows it sharp.
  qreal scale = rc.Painter().device()->devicePixelRatioF();
  QRegion redraw = impl.damage & ToQRect(area);
  // Emptied before drawing, so a rectangle that `draw` itself invalidates stays for the next
  // Paint.
  impl.damage = QRegion();
  if (m_dirty || moved || impl.image.isNull() || scale != impl.scale) {
    // Rounded up so that the last partial pixel has room: 101 wide at a ratio of 1.25 is 126.25
    // and takes 127.
    QSize pixels(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
    if (impl.image.size() != pixels)
      impl.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    impl.image.setDevicePixelRatio(scale);
    impl.scale = scale;
    redraw = ToQRect(area);
    impl.area = area;
    m_dirty = false;
  }
  if (!redraw.isEmpty()) {
    QPainter painter(&impl.image);
    // Lets `draw` work in window coordinates: the area's top left corner falls on the image's
    // (0,0).
    painter.translate(-area.left, -area.top);
    painter.setClipRegion(redraw);
    // Source mode replaces the old pixels; drawing transparent over them in the normal mode would
    // leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : redraw)
      painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // One rectangle around all pieces: for two small ones in opposite corners it spans everything
    // between them.
    RECT bounds = ToRect(redraw.boundingRect());
    CRenderContext layer(painter, rc.GetManager());
    layer.PushClip(bounds);
    draw(layer, bounds);
    layer.PopClip();
  }
  rc.Painter().drawImage(QPoint(static_cast<int>(area.left), static_cast<int>(area.top)), impl.image);
}
