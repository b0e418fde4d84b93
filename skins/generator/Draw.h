#pragma once
// Small drawing helpers shared by the picture recipes: anti-aliased shapes in the skin's
// line weights, centred in the picture.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSize>

namespace draw {

// The picture's rectangle shrunk by `margin` on every side.
QRectF Inner(const QSize& size, double margin);
void RoundRect(QPainter& p, const QRectF& rc, double radius, const QColor& fill, const QColor& border = Qt::transparent);
void Circle(QPainter& p, QPointF centre, double radius, const QColor& fill);
// Strokes with round caps and joins.
QPen Stroke(const QColor& color, double width);
// A button background: rounded rectangle in `fill`, the whole picture.
void ButtonBack(QPainter& p, const QSize& size, const QColor& fill, double radius = 4);

}  // namespace draw
