#include "CRenderContext.h"

#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "detail/PaintManagerImpl.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QRect ToQRect(const RECT& rc) {
  return QRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right - rc.left),
               static_cast<int>(rc.bottom - rc.top));
}

// The rectangle a pen of `width` must follow so that its stroke stays inside `rc`.
QRectF InsideFrame(const RECT& rc, int width) {
  qreal half = width / 2.0;
  return QRectF(rc.left + half, rc.top + half, std::max<qreal>(0, rc.right - rc.left - width),
                std::max<qreal>(0, rc.bottom - rc.top - width));
}

int QtAlignment(unsigned style) {
  int flags = 0;
  flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE))
    flags |= Qt::TextWrapAnywhere;
  return flags;
}

}  // namespace

CRenderContext::CRenderContext(QPainter& painter, CPaintManagerUI* manager) : m_painter(painter), m_pManager(manager) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
  ApplyPen();
}

CRenderContext::~CRenderContext() {
  while (m_nClipDepth > 0)
    PopClip();
}

void CRenderContext::ApplyPen() {
  QPen pen(QColor::fromRgba(m_dwPenColor));
  pen.setWidth(m_nPenWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  m_painter.setPen(pen);
  m_painter.setBrush(Qt::NoBrush);
}

void CRenderContext::SetPen(int width, DWORD argb) {
  m_nPenWidth = std::max(width, 1);
  m_dwPenColor = argb;
  ApplyPen();
}

void CRenderContext::SetAntiAlias(bool on) {
  m_bAntiAlias = on;
  m_painter.setRenderHint(QPainter::Antialiasing, on);
}

void CRenderContext::DrawLine(int x1, int y1, int x2, int y2) {
  ApplyPen();
  m_painter.drawLine(x1, y1, x2, y2);
}

void CRenderContext::DrawPolyline(const std::vector<POINT>& points) {
  if (points.size() < 2)
    return;
  ApplyPen();
  QPolygon polygon;
  for (const POINT& p : points)
    polygon << QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
  m_painter.drawPolyline(polygon);
}

void CRenderContext::DrawRect(const RECT& rc) {
  ApplyPen();
  m_painter.drawRect(InsideFrame(rc, m_nPenWidth));
}

void CRenderContext::DrawRoundRect(const RECT& rc, int cornerWidth, int cornerHeight) {
  ApplyPen();
  m_painter.drawRoundedRect(InsideFrame(rc, m_nPenWidth), cornerWidth / 2.0, cornerHeight / 2.0);
}

void CRenderContext::DrawEllipse(const RECT& rc) {
  ApplyPen();
  m_painter.drawEllipse(InsideFrame(rc, m_nPenWidth));
}

void CRenderContext::FillRect(const RECT& rc, DWORD argb) { m_painter.fillRect(ToQRect(rc), QColor::fromRgba(argb)); }

void CRenderContext::FillEllipse(const RECT& rc, DWORD argb) {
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
  if (source)
    m_painter.drawImage(target, image->image, ToQRect(*source));
  else
    m_painter.drawImage(target, image->image);
  return true;
}

void CRenderContext::DrawText(const std::wstring& text, const RECT& rc, DWORD argb, int font, unsigned style) {
  if (text.empty() || !m_pManager)
    return;
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, font, 0);
  QRect box = ToQRect(rc);
  QString s = QString::fromStdWString(text);
  if (style & DT_END_ELLIPSIS)
    s = f.metrics.elidedText(s, Qt::ElideRight, box.width());
  m_painter.setFont(f.font);
  m_painter.setPen(QColor::fromRgba(argb));
  m_painter.drawText(box, QtAlignment(style), s);
  ApplyPen();
}

SIZE CRenderContext::MeasureText(const std::wstring& text, int font, int width, unsigned style) {
  if (!m_pManager)
    return SIZE{};
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, font, 0);
  QRect bound = f.metrics.boundingRect(QRect(0, 0, width > 0 ? width : 100000, 100000), QtAlignment(style),
                                       QString::fromStdWString(text));
  return SIZE{bound.width(), bound.height()};
}

void CRenderContext::DrawMarkup(const std::wstring& markup, const RECT& rc, DWORD argb, int font, unsigned style) {
  CMarkupText text;
  text.SetText(markup);
  SIZE size = text.Layout(m_pManager, static_cast<int>(rc.right - rc.left), font, !(style & DT_SINGLELINE));
  long top = rc.top;
  if (style & DT_VCENTER)
    top += (rc.bottom - rc.top - size.cy) / 2;
  else if (style & DT_BOTTOM)
    top = rc.bottom - size.cy;
  text.Paint(*this, POINT{rc.left, top}, argb, m_pManager ? m_pManager->GetDefaultLinkColor() : argb,
             m_pManager ? m_pManager->GetDefaultLinkHoverColor() : argb, -1);
  ApplyPen();
}

void CRenderContext::DrawTextPath(const std::wstring& text, const RECT& rc, const std::wstring& family, int pixelSize,
                                  DWORD penArgb, DWORD fillArgb, unsigned style) {
  QFont font(QString::fromStdWString(family));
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

void CRenderContext::PushClip(const RECT& rc) {
  m_painter.save();
  m_painter.setClipRect(ToQRect(rc), Qt::IntersectClip);
  ++m_nClipDepth;
}

void CRenderContext::PopClip() {
  if (m_nClipDepth == 0)
    return;
  m_painter.restore();
  --m_nClipDepth;
  ApplyPen();
}
