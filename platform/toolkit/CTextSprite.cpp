/*
 * The constructor does all the work: it measures the text, allocates a transparent image in device
 * pixels and paints the glyph outlines into it. Afterwards the sprite only hands out its logical
 * size and the finished image.
 */
#include "CTextSprite.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

struct CTextSprite::Impl {
  QImage image;
  QSize size;  // logical
};

CTextSprite::CTextSprite(const std::wstring& text, const std::wstring& family, int pixelSize, DWORD penArgb,
                         DWORD fillArgb)
    : m_impl(std::make_unique<Impl>()) {
  QFont font(QString::fromStdWString(family));
  // QFont accepts only pixel sizes above zero.
  font.setPixelSize(std::max(1, pixelSize));
  QFontMetrics metrics(font);
  QString s = QString::fromStdWString(text);
  // One pixel of room around the outline.
  QSize size(std::max(1, metrics.horizontalAdvance(s) + 2), std::max(1, metrics.height() + 2));
  // As many pixels as the sharpest screen has: the sprite is drawn at its logical size.
  qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
  // Rounded up so that no edge is cut: 21 logical pixels at scale 1.5 need 32, not 31.
  m_impl->image = QImage(QSize(static_cast<int>(std::ceil(size.width() * scale)),
                               static_cast<int>(std::ceil(size.height() * scale))),
                         QImage::Format_ARGB32_Premultiplied);
  // Set before the painter opens, so the drawing below uses logical coordinates.
  m_impl->image.setDevicePixelRatio(scale);
  m_impl->size = size;
  m_impl->image.fill(Qt::transparent);
  QPainterPath path;
  // addText takes the baseline, hence the ascent on top of the 1-pixel margin.
  path.addText(QPointF(1, 1 + metrics.ascent()), font, s);
  QPainter painter(&m_impl->image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(QColor::fromRgba(penArgb));
  pen.setWidth(1);
  painter.setPen(pen);
  painter.setBrush(QColor::fromRgba(fillArgb));
  painter.drawPath(path);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
CTextSprite::~CTextSprite() = default;

SIZE CTextSprite::GetSize() const { return SIZE{m_impl->size.width(), m_impl->size.height()}; }

// The sprite keeps ownership; the pointer is valid only while it lives.
const void* CTextSprite::Picture() const { return &m_impl->image; }
