#include "CPaintLayer.h"

#include "CRenderContext.h"

#include <QImage>
#include <QPainter>

#include <cmath>

struct CPaintLayer::Impl {
  QImage image;
  RECT area;
  qreal scale = 1;
};

CPaintLayer::CPaintLayer() : m_impl(std::make_unique<Impl>()) {}

CPaintLayer::~CPaintLayer() = default;

void CPaintLayer::Release() {
  m_impl->image = QImage();
  m_dirty = true;
}

void CPaintLayer::Paint(CRenderContext& rc, const RECT& area, const std::function<void(CRenderContext&)>& draw) {
  int width = static_cast<int>(area.right - area.left), height = static_cast<int>(area.bottom - area.top);
  if (width <= 0 || height <= 0)
    return;
  Impl& impl = *m_impl;
  bool moved = area.left != impl.area.left || area.top != impl.area.top || area.right != impl.area.right ||
               area.bottom != impl.area.bottom;
  // Drawn with the pixels the screen has, so that a scaling screen shows it sharp.
  qreal scale = rc.Painter().device()->devicePixelRatioF();
  if (m_dirty || moved || impl.image.isNull() || scale != impl.scale) {
    QSize pixels(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
    if (impl.image.size() != pixels)
      impl.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    impl.image.setDevicePixelRatio(scale);
    impl.scale = scale;
    impl.image.fill(Qt::transparent);
    QPainter painter(&impl.image);
    painter.translate(-area.left, -area.top);
    CRenderContext layer(painter, rc.GetManager());
    layer.PushClip(area);
    draw(layer);
    layer.PopClip();
    impl.area = area;
    m_dirty = false;
  }
  rc.Painter().drawImage(QPoint(static_cast<int>(area.left), static_cast<int>(area.top)), impl.image);
}
