/*
 * Wraps a plain native QWidget inside a toolkit window, so that a renderer can draw into it by its
 * window id. Create finds the parent's widget, makes the child hidden, places it and forces its
 * native window into being; before that the other methods do nothing or return empty values. The
 * parent widget owns the child as well, and the QPointer turns null when the parent deletes it
 * first.
 */
#include "CNativeChildWnd.h"

#include "CWindowWnd.h"
#include "UILog.h"

#include <QPalette>

#include <algorithm>
#include <QPointer>
#include <QWidget>

struct CNativeChildWnd::Impl {
  QPointer<QWidget> widget;
};

CNativeChildWnd::CNativeChildWnd() : m_impl(std::make_unique<Impl>()) {}

CNativeChildWnd::~CNativeChildWnd() {
  if (m_impl->widget)
    m_impl->widget->deleteLater();
}

bool CNativeChildWnd::Create(HWND parent, const RECT& rc) {
  CWindowWnd* owner = CWindowWnd::FromHandle(parent);
  auto* parentWidget = owner ? static_cast<QWidget*>(owner->GetNativeWidget()) : nullptr;
  if (!parentWidget) {
    UILog(3, "CNativeChildWnd::Create", "no parent window");
    return false;
  }
  auto* widget = new QWidget(parentWidget);
  widget->setAttribute(Qt::WA_NativeWindow);
  // The renderer owns the pixels; Qt must not paint over them.
  widget->setAttribute(Qt::WA_OpaquePaintEvent);
  widget->setAttribute(Qt::WA_NoSystemBackground);
  widget->setAutoFillBackground(false);
  widget->hide();
  m_impl->widget = widget;
  SetPos(rc);
  // Asking for the id makes Qt create the native window now, so a renderer can be attached before
  // the first show.
  widget->winId();
  return true;
}

bool CNativeChildWnd::IsCreated() const { return !m_impl->widget.isNull(); }

std::uintptr_t CNativeChildWnd::GetNativeId() const {
  return m_impl->widget ? static_cast<std::uintptr_t>(m_impl->widget->winId()) : 0;
}

// An inverted rectangle gives size 0: left 50 and right 30 make a width of 0, not -20.
void CNativeChildWnd::SetPos(const RECT& rc) {
  if (m_impl->widget)
    m_impl->widget->setGeometry(static_cast<int>(rc.left), static_cast<int>(rc.top),
                                static_cast<int>(std::max(0L, rc.right - rc.left)),
                                static_cast<int>(std::max(0L, rc.bottom - rc.top)));
}

RECT CNativeChildWnd::GetPos() const {
  if (!m_impl->widget)
    return RECT{};
  QRect g = m_impl->widget->geometry();
  // Adds the width because QRect::right() is one less than the exclusive edge of a RECT: 100 wide
  // at 10 ends at 110, not 109.
  return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CNativeChildWnd::Show(bool show) {
  if (m_impl->widget)
    m_impl->widget->setVisible(show);
}

bool CNativeChildWnd::IsVisible() const { return m_impl->widget && m_impl->widget->isVisible(); }

void CNativeChildWnd::SetBkColor(DWORD argb) {
  if (!m_impl->widget)
    return;
  QPalette palette = m_impl->widget->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(argb));
  m_impl->widget->setPalette(palette);
  // With a colour the area shows it until the renderer's first frame, instead of whatever
  // the window held before; Qt fills it only on exposure, which the next frame covers again.
  m_impl->widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Reverses what Create set; with it left on, Qt would not fill the background at all.
  m_impl->widget->setAttribute(Qt::WA_NoSystemBackground, false);
  m_impl->widget->setAutoFillBackground(true);
  m_impl->widget->update();
}
