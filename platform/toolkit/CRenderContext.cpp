/*
 * Turns the toolkit's drawing calls into QPainter calls. The context holds the pen's width and
 * colour; ApplyPen copies them into the painter, and methods that disturb the painter's pen either
 * call it again or save and restore around their work. Wide strokes without anti-aliasing are
 * split into one-pixel lines and small squares. Text and markup are laid out by CMarkupText, then
 * painted at an aligned origin, while pictures come from the manager's cache. Clips nest on the
 * painter's save stack, so they must be popped in reverse order.
 */
#include "CRenderContext.h"

#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "CTextSprite.h"
#include "detail/PaintManagerImpl.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// QRect::right() and bottom() name the last pixel inside, one less than the RECT's edge, hence the
// "+ 1" wherever they are used below.
QRect ToQRect(const RECT& rc) {
  return QRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right - rc.left),
               static_cast<int>(rc.bottom - rc.top));
}

// The rectangle a pen of `width` must follow so that its stroke stays inside `rc`.
QRectF InsideFrame(const RECT& rc, int width) {
  // Half the stroke falls on each side of the path: a pen of 3 in 0..10 follows 1.5..8.5 and
  // covers 0..10.
  qreal half = width / 2.0;
  return QRectF(rc.left + half, rc.top + half, std::max<qreal>(0, rc.right - rc.left - width),
                std::max<qreal>(0, rc.bottom - rc.top - width));
}

}  // namespace

CRenderContext::CRenderContext(QPainter& painter, CPaintManagerUI* manager) : m_painter(painter), m_pManager(manager) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
  ApplyPen();
}

CRenderContext::~CRenderContext() {
  // Clips still open are undone, so the caller's painter gets its own save level back.
  while (m_nClipDepth > 0)
    PopClip();
}

void CRenderContext::ApplyPen() {
  QPen pen(QColor::fromRgba(m_dwPenColor));
  pen.setWidth(m_nPenWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  m_painter.setPen(pen);
  // Without this, frames and ellipses would be filled with whatever brush the painter last had.
  m_painter.setBrush(Qt::NoBrush);
}

void CRenderContext::SetPen(int width, DWORD argb) {
  // Keeps the line counts and joint sizes derived from the width positive.
  m_nPenWidth = std::max(width, 1);
  m_dwPenColor = argb;
  ApplyPen();
}

void CRenderContext::SetAntiAlias(bool on) {
  m_bAntiAlias = on;
  m_painter.setRenderHint(QPainter::Antialiasing, on);
}

// One-pixel and anti-aliased strokes stay with the painter's own pen.
bool CRenderContext::UseFilledStrokes() const { return !m_bAntiAlias && m_nPenWidth > 1; }

void CRenderContext::FillSegment(int x1, int y1, int x2, int y2) {
  QVector<QLine> lines;
  QVector<QRect> joints;
  AddSegmentLines(x1, y1, x2, y2, lines, joints);
  DrawThinLines(lines, joints);
}

void CRenderContext::AddSegmentLines(int x1, int y1, int x2, int y2, QVector<QLine>& lines, QVector<QRect>& joints) const {
  // A thick aliased stroke drawn as parallel one-pixel lines, stacked along the minor axis
  // as many as the pen covers there: the raster engine draws thin lines far faster than
  // it strokes or fills wide shapes, and the pixels come out the same within a pixel.
  int dx = x2 - x1;
  int dy = y2 - y1;
  // A segment without length becomes one pen-sized square; it has no direction, and the division
  // by `major` below would fail.
  if (dx == 0 && dy == 0) {
    joints.append(JointRect(x1, y1));
    return;
  }
  double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
  bool flat = std::abs(dx) >= std::abs(dy);
  double major = flat ? std::abs(dx) : std::abs(dy);
  // A slanted stroke is thicker when measured along one axis than across itself. With a pen of 3,
  // dx 40 and dy 30, the length is 50 and 3 * 50 / 40 = 3.75 rounds to 4 lines, at offsets -1 to
  // 2. A horizontal segment gets exactly 3.
  int count = std::max(1, static_cast<int>(std::lround(m_nPenWidth * length / major)));
  for (int i = 0; i < count; ++i) {
    int offset = i - (count - 1) / 2;
    lines.append(flat ? QLine(x1, y1 + offset, x2, y2 + offset) : QLine(x1 + offset, y1, x2 + offset, y2));
  }
}

QRect CRenderContext::JointRect(int x, int y) const {
  // The half rounds down: around x = 10 a pen of 3 covers 9..11 and a pen of 4 covers 8..11.
  int half = m_nPenWidth / 2;
  return QRect(x - half, y - half, m_nPenWidth, m_nPenWidth);
}

void CRenderContext::DrawThinLines(const QVector<QLine>& lines, const QVector<QRect>& joints) {
  // One pen change and one call for the whole stroke: state changes cost more than lines.
  QColor color = QColor::fromRgba(m_dwPenColor);
  if (!lines.isEmpty()) {
    QPen thin(color);
    thin.setWidth(1);
    m_painter.setPen(thin);
    m_painter.drawLines(lines);
  }
  for (const QRect& joint : joints)
    m_painter.fillRect(joint, color);
  // The one-pixel pen must not stay behind in the painter.
  ApplyPen();
}

void CRenderContext::DrawLine(int x1, int y1, int x2, int y2) {
  if (UseFilledStrokes()) {
    FillSegment(x1, y1, x2, y2);
    return;
  }
  // Painter() hands the painter out, so its pen may have changed since the last call.
  ApplyPen();
  m_painter.drawLine(x1, y1, x2, y2);
}

void CRenderContext::DrawPolyline(const std::vector<POINT>& points) {
  if (points.size() < 2)
    return;
  if (UseFilledStrokes()) {
    QVector<QLine> lines;
    QVector<QRect> joints;
    // An estimate only: slanted segments can need more lines than the pen's width, and the vector
    // then grows.
    lines.reserve(static_cast<int>(points.size()) * m_nPenWidth);
    for (size_t i = 1; i < points.size(); ++i) {
      AddSegmentLines(static_cast<int>(points[i - 1].x), static_cast<int>(points[i - 1].y),
                      static_cast<int>(points[i].x), static_cast<int>(points[i].y), lines, joints);
      // Only inner points get a square, which fills the notch where two segments meet at an angle;
      // the ends stay flat.
      if (i + 1 < points.size())
        joints.append(JointRect(static_cast<int>(points[i].x), static_cast<int>(points[i].y)));
    }
    DrawThinLines(lines, joints);
    return;
  }
  ApplyPen();
  QPolygon polygon;
  for (const POINT& p : points)
    polygon << QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
  m_painter.drawPolyline(polygon);
}

void CRenderContext::DrawRect(const RECT& rc) {
  if (m_bAntiAlias) {
    ApplyPen();
    m_painter.drawRect(InsideFrame(rc, m_nPenWidth));
    return;
  }
  // Without anti-aliasing the frame is four bands, and fills are much cheaper than strokes.
  QRect box = ToQRect(rc);
  // The band is never wider than the box, and an empty or inverted rectangle gives zero or less
  // and draws nothing.
  int w = std::min({m_nPenWidth, box.width(), box.height()});
  if (w <= 0)
    return;
  QColor color = QColor::fromRgba(m_dwPenColor);
  // Opposite bands would touch or overlap, as with a pen of 3 in a box 5 high, so the whole box is
  // one fill.
  if (2 * w >= box.width() || 2 * w >= box.height()) {
    m_painter.fillRect(box, color);
    return;
  }
  // Top and bottom take the full width and the sides only what lies between, so no corner is
  // painted twice, which would show with a translucent colour.
  m_painter.fillRect(QRect(box.left(), box.top(), box.width(), w), color);
  m_painter.fillRect(QRect(box.left(), box.bottom() + 1 - w, box.width(), w), color);
  m_painter.fillRect(QRect(box.left(), box.top() + w, w, box.height() - 2 * w), color);
  m_painter.fillRect(QRect(box.right() + 1 - w, box.top() + w, w, box.height() - 2 * w), color);
}

void CRenderContext::DrawRoundRect(const RECT& rc, int cornerWidth, int cornerHeight) {
  ApplyPen();
  // The corner sizes are full widths and heights, while Qt takes radii: 10 becomes 5.
  m_painter.drawRoundedRect(InsideFrame(rc, m_nPenWidth), cornerWidth / 2.0, cornerHeight / 2.0);
}

void CRenderContext::DrawEllipse(const RECT& rc) {
  ApplyPen();
  m_painter.drawEllipse(InsideFrame(rc, m_nPenWidth));
}

void CRenderContext::FillRect(const RECT& rc, DWORD argb) { m_painter.fillRect(ToQRect(rc), QColor::fromRgba(argb)); }

void CRenderContext::FillEllipse(const RECT& rc, DWORD argb) {
  // Saving keeps the missing pen and the fill brush from reaching later shapes.
  m_painter.save();
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(QColor::fromRgba(argb));
  m_painter.drawEllipse(ToQRect(rc));
  m_painter.restore();
}

bool CRenderContext::DrawImage(const std::wstring& name, const RECT& dest, const RECT* source) {
  if (!m_pManager)
    return false;
  const TCachedImage* image = m_pManager->GetImpl().Image(name);
  if (!image)
    return false;
  QRect target = ToQRect(dest);
  if (source) {
    // `source` counts the picture's logical pixels; what was decoded may hold more (a
    // double-resolution variant) or fewer (a picture decoded at the size it is shown).
    QSize logical(image->info.width, image->info.height);
    // If 100 logical pixels were decoded as 200, the factor is 2 and a source of 0..50 reads
    // pixels 0..100. An empty logical size uses 1 to avoid dividing by zero.
    double sx = logical.isEmpty() ? 1.0 : static_cast<double>(image->image.width()) / logical.width();
    double sy = logical.isEmpty() ? 1.0 : static_cast<double>(image->image.height()) / logical.height();
    QRectF part = ToQRect(*source);
    m_painter.drawImage(QRectF(target), image->image,
                        QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy));
  } else {
    m_painter.drawImage(target, image->image);
  }
  return true;
}

void CRenderContext::DrawText(const std::wstring& text, const RECT& rc, DWORD argb, int font, unsigned style) {
  if (text.empty() || !m_pManager)
    return;
  // The markup layout with plain text: the same word wrap, ellipsis and line heights as labels.
  CMarkupText layout;
  layout.SetPlainText(text);
  layout.SetEndEllipsis((style & DT_END_ELLIPSIS) != 0);
  // DT_SINGLELINE wins over DT_WORDBREAK. MeasureText repeats this rule and must keep doing so, or
  // measured sizes would not match what is drawn.
  bool wrap = (style & DT_WORDBREAK) && !(style & DT_SINGLELINE);
  SIZE size = layout.Layout(m_pManager, static_cast<int>(rc.right - rc.left), font, wrap);
  layout.Paint(*this, AlignIn(rc, size, style), argb, argb, argb, -1);
  // Puts the context's pen back in case painting the layout left another one.
  ApplyPen();
}

SIZE CRenderContext::MeasureText(const std::wstring& text, int font, int width, unsigned style) {
  if (!m_pManager)
    return SIZE{};
  CMarkupText layout;
  layout.SetPlainText(text);
  return layout.Layout(m_pManager, width, font, (style & DT_WORDBREAK) && !(style & DT_SINGLELINE));
}

void CRenderContext::DrawMarkup(const std::wstring& markup, const RECT& rc, DWORD argb, int font, unsigned style) {
  CMarkupText text;
  text.SetText(markup);
  text.SetEndEllipsis((style & DT_END_ELLIPSIS) != 0);
  // Markup wraps unless DT_SINGLELINE is given; unlike plain text it does not need DT_WORDBREAK.
  SIZE size = text.Layout(m_pManager, static_cast<int>(rc.right - rc.left), font, !(style & DT_SINGLELINE));
  text.Paint(*this, AlignIn(rc, size, style), argb, m_pManager ? m_pManager->GetDefaultLinkColor() : argb,
             m_pManager ? m_pManager->GetDefaultLinkHoverColor() : argb, -1);
  ApplyPen();
}

POINT CRenderContext::AlignIn(const RECT& rc, SIZE size, unsigned style) {
  // A block 40 wide centred in 100 starts 30 in; one 140 wide starts at -20 and overhangs both
  // sides equally. Centring wins when a style also asks for right or bottom.
  POINT origin{rc.left, rc.top};
  if (style & DT_VCENTER)
    origin.y += (rc.bottom - rc.top - size.cy) / 2;
  else if (style & DT_BOTTOM)
    origin.y = rc.bottom - size.cy;
  if (style & DT_CENTER)
    origin.x += (rc.right - rc.left - size.cx) / 2;
  else if (style & DT_RIGHT)
    origin.x = rc.right - size.cx;
  return origin;
}

void CRenderContext::DrawTextPath(const std::wstring& text, const RECT& rc, const std::wstring& family, int pixelSize,
                                  DWORD penArgb, DWORD fillArgb, unsigned style) {
  QFont font(QString::fromStdWString(family));
  // Qt accepts only pixel sizes above zero.
  font.setPixelSize(std::max(1, pixelSize));
  QFontMetrics metrics(font);
  QString s = QString::fromStdWString(text);
  QRect box = ToQRect(rc);
  int width = metrics.horizontalAdvance(s);
  int x = box.left();
  if (style & DT_CENTER)
    x += (box.width() - width) / 2;
  else if (style & DT_RIGHT)
    x = box.right() + 1 - width;
  QPainterPath path;
  // addText places the baseline, so the ascent is added to put the top of the line at the top of
  // the box. Only the horizontal alignment flags count here.
  path.addText(QPointF(x, box.top() + metrics.ascent()), font, s);
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(QColor::fromRgba(penArgb));
  pen.setWidth(1);
  m_painter.setPen(pen);
  m_painter.setBrush(QColor::fromRgba(fillArgb));
  m_painter.drawPath(path);
  m_painter.restore();
}

SIZE CRenderContext::MeasureTextPath(const std::wstring& text, const std::wstring& family, int pixelSize) {
  QFont font(QString::fromStdWString(family));
  font.setPixelSize(std::max(1, pixelSize));
  QFontMetrics metrics(font);
  // The same advance width that DrawTextPath aligns by; the height is the font's, whatever the
  // text.
  return SIZE{metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height()};
}

void CRenderContext::DrawSprite(const CTextSprite& sprite, POINT at) {
  // Picture() has to point to a QImage, as the cast cannot check it.
  m_painter.drawImage(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)),
                      *static_cast<const QImage*>(sprite.Picture()));
}

void CRenderContext::PushClip(const RECT& rc) {
  m_painter.save();
  // Intersecting means an inner clip can only narrow the outer one.
  m_painter.setClipRect(ToQRect(rc), Qt::IntersectClip);
  ++m_nClipDepth;
}

void CRenderContext::PopClip() {
  // An extra call is ignored, so it cannot undo a save made by the painter's owner.
  if (m_nClipDepth == 0)
    return;
  m_painter.restore();
  --m_nClipDepth;
  // The restore brought back the pen from the time of PushClip; a SetPen made inside the clip has
  // to survive it.
  ApplyPen();
}
