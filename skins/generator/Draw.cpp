/*
 * Paints the filled shapes behind the pictures and builds the round-ended pen for line icons.
 * RoundRect and Circle save and restore the painter, so the caller's pen and brush survive them.
 */
#include "Draw.h"

#include <QPen>

namespace draw {

QRectF Inner(const QSize& size, double margin) {
  return QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
}

void RoundRect(QPainter& p, const QRectF& rc, double radius, const QColor& fill, const QColor& border) {
  p.save();
  p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
  p.setBrush(fill);
  // A 1-pixel pen straddles its outline, so a bordered 88 × 30 rectangle shrinks to 87 × 29 at
  // (0.5, 0.5) to stay inside.
  p.drawRoundedRect(border.alpha() ? rc.adjusted(0.5, 0.5, -0.5, -0.5) : rc, radius, radius);
  p.restore();
}

void Circle(QPainter& p, QPointF centre, double radius, const QColor& fill) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

QPen Stroke(const QColor& color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void ButtonBack(QPainter& p, const QSize& size, const QColor& fill, double radius) {
  RoundRect(p, QRectF(0, 0, size.width(), size.height()), radius, fill);
}

}  // namespace draw
