// Pictures of the whiteboard, the document list and the course file popups.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

#include <QPainterPath>

#include <cmath>

using namespace palette;

namespace {

// The blank board: a white page whose size is the board's picture size (shapes on
// whiteboard pages are in these pixels).
void BlankPage(QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(0, 0), s), kPanel); }

void ErrorPage(QPainter& p, const QSize& s) {
  p.fillRect(QRect(QPoint(0, 0), s), kBackground);
  // Raised by 20 to leave room for the text: at 800 x 600 the centre is (400, 280), the disc ends
  // at y 324 and the text box runs from 340 to 380.
  QPointF c(s.width() / 2.0, s.height() / 2.0 - 20);
  draw::Circle(p, c, 44, kDanger);
  p.setPen(draw::Stroke(Qt::white, 9));
  p.drawLine(c + QPointF(0, -22), c + QPointF(0, 8));
  // A point is drawn as wide as the pen, so the stroke of 9 makes the dot of the exclamation mark.
  p.drawPoint(c + QPointF(0, 24));
  QFont font = p.font();
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(kTextSecondary);
  p.drawText(QRectF(0, c.y() + 60, s.width(), 40), Qt::AlignCenter, QStringLiteral("页面加载失败"));
}

// Three dots filling up one after the other.
void LoadingFrame(QPainter& p, const QSize& s, int frame) {
  for (int dot = 0; dot < 3; ++dot) {
    QColor ink = kPrimary;
    // Frame 0 shows all dots faint and frame 3 all solid; in frame 2, dots 0 and 1 are solid. At
    // 96 wide the dots sit at x 24, 48 and 72.
    ink.setAlpha(dot < frame ? 255 : 70);
    draw::Circle(p, QPointF(s.width() * (0.25 + dot * 0.25), s.height() / 2.0), s.width() * 0.09, ink);
  }
}

void LaserPen(QPainter& p, const QSize& s) {
  QPointF c(s.width() / 2.0, s.height() / 2.0);
  QColor glow = kDanger;
  glow.setAlpha(90);
  // The translucent glow fills the picture, radius 6 at 12 x 12, around a solid core of 3.6.
  draw::Circle(p, c, s.width() / 2.0, glow);
  draw::Circle(p, c, s.width() * 0.3, kDanger);
}

// A document sheet with a folded corner and a coloured band naming the kind.
void FileIcon(QPainter& p, const QSize& s, const QColor& band, const QString& kind) {
  // At 50 x 50 the sheet covers x 9 to 41 and y 4 to 46, and the cut corner takes 9 off each side.
  QRectF sheet(s.width() * 0.18, s.height() * 0.08, s.width() * 0.64, s.height() * 0.84);
  double fold = s.width() * 0.18;
  QPainterPath outline;
  outline.moveTo(sheet.topLeft());
  outline.lineTo(sheet.right() - fold, sheet.top());
  outline.lineTo(sheet.right(), sheet.top() + fold);
  outline.lineTo(sheet.bottomRight());
  outline.lineTo(sheet.bottomLeft());
  outline.closeSubpath();
  p.setPen(QPen(kBorder, 1.5));
  p.setBrush(kPanel);
  p.drawPath(outline);
  // Starts left of the sheet, at x 4 against 9 for a 50 wide icon, so the band sticks out. It must
  // be drawn after the sheet, which would otherwise hide most of it.
  QRectF label(s.width() * 0.08, s.height() * 0.5, s.width() * 0.62, s.height() * 0.26);
  draw::RoundRect(p, label, 3, band);
  QFont font = p.font();
  font.setPixelSize(static_cast<int>(s.height() * 0.2));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(label, Qt::AlignCenter, kind);
}

void Separator(QPainter& p, const QSize& s) { p.fillRect(QRect(QPoint(0, 0), s), kBorder); }

void DeleteGlyph(QPainter& p, const QSize& s, const QColor& color) {
  // Uses the height for both sides to keep the cross square; in the 17 x 16 picture it fills x 1
  // to 17.
  glyph::Close(p, QRectF(1, 0, s.height(), s.height()), color);
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all{
      {"WhiteBoard.png", QSize(800, 600), BlankPage},
      {"WhiteBoardError.png", QSize(800, 600), ErrorPage},
      {"laserpen.png", QSize(12, 12), LaserPen},
      {"pdffile.png", QSize(50, 50), [](QPainter& p, const QSize& s) { FileIcon(p, s, kDanger, "PDF"); }},
      {"pptfile.png", QSize(50, 50), [](QPainter& p, const QSize& s) { FileIcon(p, s, kWarning, "PPT"); }},
      {"docfile.png", QSize(50, 50), [](QPainter& p, const QSize& s) { FileIcon(p, s, kPrimary, "DOC"); }},
      {"sep_h.png", QSize(100, 1), Separator},
      {"upload_file_delete.png", QSize(17, 16),
       [](QPainter& p, const QSize& s) { DeleteGlyph(p, s, kTextHint); }},
  };
  // Three dots need four frames, from none filled to all filled. `frame` is captured by value,
  // because the recipes are painted after the loop variable is gone.
  for (int frame = 0; frame < 4; ++frame)
    all.push_back({"WhiteBoardLoading" + std::to_string(frame) + ".png", QSize(96, 32),
                   [frame](QPainter& p, const QSize& s) { LoadingFrame(p, s, frame); }});
  return all;
}

const CPictureBook::Entry g_whiteboard(All());

}  // namespace
