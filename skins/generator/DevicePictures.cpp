// Pictures of the device test and the microphone picker.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

using namespace palette;

namespace {

QRectF Box(const QSize& s) { return QRectF(0, 0, s.width(), s.height()); }

// The pen and brush set here stay on the painter afterwards, as there is no save and restore; the
// recipes below call this as their last drawing step.
void CameraGlyph(QPainter& p, const QRectF& box, const QColor& color) {
  qreal w = box.width();
  // The stroke grows with the box: 2 pixels at 24, 4 at the 48 of the idle picture.
  QPen pen(color, w / 12.0);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QRectF body(box.left() + w * 0.1, box.top() + w * 0.3, w * 0.55, w * 0.42);
  p.drawRoundedRect(body, w * 0.08, w * 0.08);
  // A trapezoid that starts 0.12 of the width high at the body's right edge and opens to the
  // body's full height.
  QPolygonF lens;
  lens << QPointF(body.right(), body.center().y() - w * 0.06) << QPointF(box.left() + w * 0.9, body.top())
       << QPointF(box.left() + w * 0.9, body.bottom()) << QPointF(body.right(), body.center().y() + w * 0.06);
  p.drawPolygon(lens);
}

void Camera(QPainter& p, const QSize& s) { CameraGlyph(p, Box(s), kTextSecondary); }
void Mic(QPainter& p, const QSize& s) { glyph::Microphone(p, Box(s), kTextSecondary); }

// The empty camera area: a faint camera in the middle of the video background.
void CameraIdle(QPainter& p, const QSize& s) {
  QColor ink = kTextHint;
  ink.setAlpha(120);
  qreal side = 48;
  // Centres the box: in a 280 × 210 picture it starts at (116, 81).
  CameraGlyph(p, QRectF((s.width() - side) / 2, (s.height() - side) / 2, side, side), ink);
}

void ComboArrow(QPainter& p, const QSize& s) { glyph::ChevronDown(p, Box(s), kTextSecondary); }

std::vector<PictureRecipe> All() {
  return {
      {"device_camera.png", QSize(24, 24), Camera},
      {"device_mic.png", QSize(24, 24), Mic},
      {"device_camera_idle.png", QSize(280, 210), CameraIdle},
      {"combo_arrow.png", QSize(16, 16), ComboArrow},
  };
}

// Initialised at program start, so All() runs without a call from elsewhere here.
const CPictureBook::Entry g_devices(All());

}  // namespace
