#include "CPaintLayer.h"

#include "CRenderContext.h"

#include <QImage>
#include <QPainter>

struct CPaintLayer::Impl {
  QImage image;
  RECT area;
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
  if (m_dirty || moved || impl.image.isNull()) {
    if (impl.image.width() != width || impl.image.height() != height)
      impl.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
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
