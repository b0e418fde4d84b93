/*
 * Draws line icons from fractions of a box and turns them into the recipes for button pictures. An
 * outline glyph usually calls Begin, which saves the painter and sets pen and brush, then places
 * its points through At, Part and Poly and restores the painter. Solid dots come from
 * draw::Circle, which sets its own brush. IconButton and FilledButton don't paint at once: they
 * return recipes whose lambdas paint when they are called with a painter and a size.
 */
#include "Glyphs.h"

#include "Draw.h"

#include <QPainterPath>

#include <cmath>

namespace glyph {
namespace {

// One twelfth of the box width, but at least 1.5 pixels so small icons stay visible: a 24-pixel
// box gives 2, a 16-pixel box would give 1.33 and gets 1.5.
double Weight(const QRectF& box) { return std::max(1.5, box.width() / 12.0); }

// Saves the painter, so each caller must restore it exactly once. The empty brush makes closed
// shapes come out as outlines.
void Begin(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  p.setPen(draw::Stroke(color, Weight(box)));
  p.setBrush(Qt::NoBrush);
}

// Maps fractions of the box to painter coordinates, with y growing downwards: (0.25, 0.5) in a
// 24-pixel box at the origin is (6, 12).
QPointF At(const QRectF& box, double x, double y) {
  return QPointF(box.left() + box.width() * x, box.top() + box.height() * y);
}

QPolygonF Poly(std::initializer_list<QPointF> points) {
  QPolygonF polygon;
  for (const QPointF& point : points)
    polygon << point;
  return polygon;
}

// The four numbers are the left, top, right and bottom edges as fractions, not a position with a
// width and height.
QRectF Part(const QRectF& box, double l, double t, double r, double b) {
  return QRectF(At(box, l, t), At(box, r, b));
}

// The points a, b and c are fractions of the box, with b as the tip; At converts them here, so
// callers must not pass pixels.
void Chevron(QPainter& p, const QRectF& box, const QColor& color, QPointF a, QPointF b, QPointF c) {
  Begin(p, box, color);
  QPolygonF line = Poly({At(box, a.x(), a.y()), At(box, b.x(), b.y()), At(box, c.x(), c.y())});
  p.drawPolyline(line);
  p.restore();
}

}  // namespace

void Minimise(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.25, 0.5), At(box, 0.75, 0.5));
  p.restore();
}

void Maximise(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.27, 0.27, 0.73, 0.73), 1.5, 1.5);
  p.restore();
}

void Restore(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.25, 0.37, 0.63, 0.75), 1.5, 1.5);
  // Only the visible edges of the rear window: the line starts on the front window's top edge and
  // ends on its right edge, so nothing crosses the front one.
  QPolygonF back = Poly({At(box, 0.37, 0.37), At(box, 0.37, 0.25), At(box, 0.75, 0.25), At(box, 0.75, 0.63),
                 At(box, 0.63, 0.63)});
  p.drawPolyline(back);
  p.restore();
}

void Close(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.3, 0.3), At(box, 0.7, 0.7));
  p.drawLine(At(box, 0.7, 0.3), At(box, 0.3, 0.7));
  p.restore();
}

void Help(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.2, 0.2, 0.8, 0.8));
  QPainterPath mark;
  mark.moveTo(At(box, 0.41, 0.42));
  // The first curve arches over from left to right, the second bends back to the middle and ends
  // at 0.57, leaving a gap above the dot.
  mark.cubicTo(At(box, 0.41, 0.3), At(box, 0.6, 0.3), At(box, 0.59, 0.42));
  mark.cubicTo(At(box, 0.58, 0.5), At(box, 0.5, 0.5), At(box, 0.5, 0.57));
  p.drawPath(mark);
  p.restore();
  // Drawn after the restore because Circle brings its own brush and no pen. The radius follows the
  // stroke: 1.4 pixels in a 24-pixel box.
  draw::Circle(p, At(box, 0.5, 0.68), Weight(box) * 0.7, color);
}

void Update(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.5, 0.22), At(box, 0.5, 0.6));
  p.drawPolyline(Poly({At(box, 0.34, 0.45), At(box, 0.5, 0.61), At(box, 0.66, 0.45)}));
  // An open tray whose sides rise to 0.62, about level with the arrow's tip at 0.61.
  p.drawPolyline(Poly({At(box, 0.24, 0.62), At(box, 0.24, 0.76), At(box, 0.76, 0.76), At(box, 0.76, 0.62)}));
  p.restore();
}

void Signal(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  for (int bar = 0; bar < 4; ++bar) {
    // The bars share a foot at 0.74 and grow to the right: x runs 0.28, 0.43, 0.58, 0.73 while the
    // tops run 0.62, 0.5, 0.38, 0.26.
    double x = 0.28 + bar * 0.15;
    p.drawLine(At(box, x, 0.74), At(box, x, 0.62 - bar * 0.12));
  }
  p.restore();
}

void Smile(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.2, 0.2, 0.8, 0.8));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting at
  // -20 and sweeping -140 runs clockwise along the bottom, which gives the upturned mouth;
  // positive signs would turn it into a frown.
  p.drawArc(Part(box, 0.35, 0.35, 0.65, 0.65), -20 * 16, -140 * 16);
  p.restore();
  draw::Circle(p, At(box, 0.4, 0.42), Weight(box) * 0.6, color);
  draw::Circle(p, At(box, 0.6, 0.42), Weight(box) * 0.6, color);
}

void Microphone(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.4, 0.18, 0.6, 0.56), box.width() * 0.1, box.width() * 0.1);
  // From nine o'clock anticlockwise through the bottom to three o'clock: a cradle under the
  // capsule. Its lowest point is 0.66, where the stand begins.
  p.drawArc(Part(box, 0.3, 0.3, 0.7, 0.66), 180 * 16, 180 * 16);
  p.drawLine(At(box, 0.5, 0.66), At(box, 0.5, 0.8));
  p.drawLine(At(box, 0.38, 0.8), At(box, 0.62, 0.8));
  p.restore();
}

void Keyboard(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.18, 0.3, 0.82, 0.7), 2, 2);
  p.drawLine(At(box, 0.36, 0.58), At(box, 0.64, 0.58));
  p.restore();
  // Four dots at x 0.32, 0.44, 0.56 and 0.68, above the long line of the space bar.
  for (int key = 0; key < 4; ++key)
    draw::Circle(p, At(box, 0.32 + key * 0.12, 0.43), Weight(box) * 0.5, color);
}

void Gear(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.4, 0.4, 0.6, 0.6));
  QPointF c = At(box, 0.5, 0.5);
  for (int tooth = 0; tooth < 8; ++tooth) {
    double angle = tooth * M_PI / 4;
    QPointF dir(std::cos(angle), std::sin(angle));
    // Each tooth starts on the ring of radius 0.2 drawn below and reaches out to 0.3, one every 45
    // degrees. Both axes use the width, so the box has to be square for the teeth to stay centred
    // within it.
    p.drawLine(c + dir * box.width() * 0.2, c + dir * box.width() * 0.3);
  }
  p.drawEllipse(c, box.width() * 0.2, box.width() * 0.2);
  p.restore();
}

void ThumbUp(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRect(Part(box, 0.2, 0.46, 0.32, 0.78));
  // The hand is one closed path: up the thumb, round its tip, along the top, down the finger side
  // and back along the bottom. The cuff is the separate rectangle above.
  QPainterPath hand;
  hand.moveTo(At(box, 0.38, 0.46));
  hand.lineTo(At(box, 0.5, 0.22));
  hand.cubicTo(At(box, 0.6, 0.22), At(box, 0.6, 0.3), At(box, 0.57, 0.42));
  hand.lineTo(At(box, 0.76, 0.42));
  hand.cubicTo(At(box, 0.82, 0.44), At(box, 0.82, 0.5), At(box, 0.8, 0.54));
  hand.lineTo(At(box, 0.74, 0.74));
  hand.cubicTo(At(box, 0.72, 0.78), At(box, 0.7, 0.78), At(box, 0.66, 0.78));
  hand.lineTo(At(box, 0.38, 0.78));
  hand.closeSubpath();
  p.drawPath(hand);
  p.restore();
}

void Person(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.37, 0.2, 0.63, 0.46));
  // Only the upper half of the ellipse is drawn, so the shoulders end at its middle, 0.77,
  // although the rectangle itself reaches past the box to 1.02.
  p.drawArc(Part(box, 0.22, 0.52, 0.78, 1.02), 0, 180 * 16);
  p.restore();
}

void ChevronLeft(QPainter& p, const QRectF& box, const QColor& color) {
  Chevron(p, box, color, {0.58, 0.3}, {0.4, 0.5}, {0.58, 0.7});
}
void ChevronRight(QPainter& p, const QRectF& box, const QColor& color) {
  // ChevronLeft mirrored: each x becomes 1 - x, so the tip moves from 0.4 to 0.6. ChevronUp and
  // ChevronDown mirror y in the same way.
  Chevron(p, box, color, {0.42, 0.3}, {0.6, 0.5}, {0.42, 0.7});
}
void ChevronUp(QPainter& p, const QRectF& box, const QColor& color) {
  Chevron(p, box, color, {0.3, 0.58}, {0.5, 0.4}, {0.7, 0.58});
}
void ChevronDown(QPainter& p, const QRectF& box, const QColor& color) {
  Chevron(p, box, color, {0.3, 0.42}, {0.5, 0.6}, {0.7, 0.42});
}

void FullScreen(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawPolyline(Poly({At(box, 0.22, 0.38), At(box, 0.22, 0.22), At(box, 0.38, 0.22)}));
  p.drawPolyline(Poly({At(box, 0.62, 0.22), At(box, 0.78, 0.22), At(box, 0.78, 0.38)}));
  p.drawPolyline(Poly({At(box, 0.78, 0.62), At(box, 0.78, 0.78), At(box, 0.62, 0.78)}));
  p.drawPolyline(Poly({At(box, 0.38, 0.78), At(box, 0.22, 0.78), At(box, 0.22, 0.62)}));
  p.restore();
}

void Monitor(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.18, 0.24, 0.82, 0.64), 2, 2);
  p.drawLine(At(box, 0.5, 0.64), At(box, 0.5, 0.76));
  p.drawLine(At(box, 0.36, 0.78), At(box, 0.64, 0.78));
  p.restore();
}

void Document(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  // The edge from (0.58, 0.18) to (0.72, 0.32) cuts off the top right corner of the page.
  p.drawPolygon(Poly({At(box, 0.28, 0.18), At(box, 0.58, 0.18), At(box, 0.72, 0.32), At(box, 0.72, 0.82),
                          At(box, 0.28, 0.82)}));
  p.drawLine(At(box, 0.38, 0.48), At(box, 0.62, 0.48));
  p.drawLine(At(box, 0.38, 0.62), At(box, 0.62, 0.62));
  p.restore();
}

void Upload(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.5, 0.64), At(box, 0.5, 0.24));
  p.drawPolyline(Poly({At(box, 0.34, 0.39), At(box, 0.5, 0.23), At(box, 0.66, 0.39)}));
  p.drawPolyline(Poly({At(box, 0.24, 0.62), At(box, 0.24, 0.78), At(box, 0.76, 0.78), At(box, 0.76, 0.62)}));
  p.restore();
}

void Film(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.18, 0.28, 0.64, 0.72), 2, 2);
  // The wedge shares the body's right edge at 0.64 and widens from 0.12 to 0.36 of the box height.
  p.drawPolygon(Poly({At(box, 0.64, 0.44), At(box, 0.82, 0.32), At(box, 0.82, 0.68), At(box, 0.64, 0.56)}));
  p.restore();
}

void Note(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.42, 0.68), At(box, 0.42, 0.24));
  p.drawLine(At(box, 0.42, 0.24), At(box, 0.72, 0.2));
  p.drawLine(At(box, 0.72, 0.2), At(box, 0.72, 0.62));
  p.restore();
  // The heads sit left of their stems but reach past them, 0.35 + 0.09 = 0.44 against a stem at
  // 0.42, so they join without a gap.
  draw::Circle(p, At(box, 0.35, 0.7), box.width() * 0.09, color);
  draw::Circle(p, At(box, 0.65, 0.64), box.width() * 0.09, color);
}

void Search(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.22, 0.22, 0.62, 0.62));
  // The rim crosses the diagonal near 0.42 + 0.2 × 0.707 = 0.56, so a handle from 0.58 touches it
  // through the thickness of the strokes.
  p.drawLine(At(box, 0.58, 0.58), At(box, 0.78, 0.78));
  p.restore();
}

namespace {
// Sets no pen or brush of its own: the caller must have called Begin and must restore the painter
// afterwards.
void SpeakerBody(QPainter& p, const QRectF& box) {
  p.drawPolygon(Poly({At(box, 0.2, 0.4), At(box, 0.32, 0.4), At(box, 0.48, 0.26), At(box, 0.48, 0.74),
                          At(box, 0.32, 0.6), At(box, 0.2, 0.6)}));
}
}  // namespace

void Speaker(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  SpeakerBody(p, box);
  // Sweeping from -50 to +50 degrees leaves only the right-hand bulge of each ellipse. Both
  // ellipses are centred on y 0.5, level with the speaker.
  p.drawArc(Part(box, 0.46, 0.36, 0.66, 0.64), -50 * 16, 100 * 16);
  p.drawArc(Part(box, 0.46, 0.24, 0.8, 0.76), -50 * 16, 100 * 16);
  p.restore();
}

void SpeakerMuted(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  SpeakerBody(p, box);
  p.drawLine(At(box, 0.6, 0.4), At(box, 0.8, 0.6));
  p.drawLine(At(box, 0.8, 0.4), At(box, 0.6, 0.6));
  p.restore();
}

void HangUp(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  // Sets the pen itself instead of calling Begin because the handset needs a heavier line: 3.2
  // pixels rather than 2 in a 24-pixel box.
  p.setPen(draw::Stroke(color, Weight(box) * 1.6));
  QPainterPath handset;
  handset.moveTo(At(box, 0.24, 0.58));
  handset.cubicTo(At(box, 0.36, 0.38), At(box, 0.64, 0.38), At(box, 0.76, 0.58));
  p.drawPath(handset);
  p.restore();
}

void Board(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawRoundedRect(Part(box, 0.18, 0.22, 0.82, 0.66), 2, 2);
  p.drawLine(At(box, 0.4, 0.66), At(box, 0.3, 0.82));
  p.drawLine(At(box, 0.6, 0.66), At(box, 0.7, 0.82));
  p.drawPolyline(Poly({At(box, 0.3, 0.52), At(box, 0.44, 0.38), At(box, 0.54, 0.48), At(box, 0.7, 0.32)}));
  p.restore();
}

void Info(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawEllipse(Part(box, 0.2, 0.2, 0.8, 0.8));
  p.drawLine(At(box, 0.5, 0.46), At(box, 0.5, 0.66));
  p.restore();
  draw::Circle(p, At(box, 0.5, 0.34), Weight(box) * 0.7, color);
}

void Play(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  // Without a pen the triangle is pure fill and keeps to its three points; a stroke would add half
  // its width all round.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(Poly({At(box, 0.36, 0.26), At(box, 0.74, 0.5), At(box, 0.36, 0.74)}));
  p.restore();
}

void Pause(QPainter& p, const QRectF& box, const QColor& color) {
  Begin(p, box, color);
  p.drawLine(At(box, 0.4, 0.28), At(box, 0.4, 0.72));
  p.drawLine(At(box, 0.6, 0.28), At(box, 0.6, 0.72));
  p.restore();
}

void Stop(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(Part(box, 0.3, 0.3, 0.7, 0.7), 2, 2);
  p.restore();
}

}  // namespace glyph

std::vector<PictureRecipe> IconButton(const std::string& stem, int size, Glyph glyph, QColor glyphColor,
                                      QColor hover, QColor pressed, QColor glyphHover) {
  // The default argument QColor() is invalid, which means no separate hover colour was given.
  if (!glyphHover.isValid())
    glyphHover = glyphColor;
  // Both lambdas capture by value because the returned recipes outlive this call; references to
  // the parameters or to back and ink would dangle by the time a picture is painted.
  auto state = [=](const std::string& suffix, QColor back, QColor ink) {
    return PictureRecipe{stem + "_" + suffix + ".png", QSize(size, size), [=](QPainter& p, const QSize& s) {
                           // The normal state passes a transparent colour with alpha 0, so no
                           // background is painted and the glyph stands alone.
                           if (back.alpha())
                             draw::ButtonBack(p, s, back, 4);
                           glyph(p, QRectF(0, 0, s.width(), s.height()), ink);
                         }};
  };
  // The pressed state reuses the hover ink and differs from it only in the background.
  return {state("normal", Qt::transparent, glyphColor), state("over", hover, glyphHover),
          state("down", pressed, glyphHover)};
}

std::vector<PictureRecipe> FilledButton(const std::string& stem, int width, int height, QColor normal, QColor hover,
                                        QColor pressed, QColor border) {
  auto state = [=](const std::string& suffix, QColor fill) {
    return PictureRecipe{stem + "_" + suffix + ".png", QSize(width, height), [=](QPainter& p, const QSize& s) {
                           // The border is the same in all three states; only the fill changes.
                           // With the default transparent border RoundRect uses no pen and fills
                           // the whole picture.
                           draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), 4, fill, border);
                         }};
  };
  return {state("normal", normal), state("over", hover), state("down", pressed)};
}
