/*
 * Translates Qt events into Win32-style messages and passes them to the owning window through
 * Send(), which does nothing once the owner is detached. Input methods take two routes: the
 * preedit goes straight to the focused control, while committed text arrives as WM_CHAR like typed
 * text. Tab presses and tooltip requests are taken in event(), ahead of Qt's own handling.
 */
#include "detail/CHostWidget.h"

#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CWindowWnd.h"
#include "IInputMethodUI.h"
#include "UILog.h"
#include "WinMessages.h"
#include "detail/CHostAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// x goes into the low 16 bits and y into the high 16, so a negative coordinate, as in a drag past
// the left edge, has to be read back as a signed 16-bit value.
LPARAM PointParam(const QPoint& p) { return MAKELPARAM(p.x(), p.y()); }

WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM state = 0;
  if (buttons & Qt::LeftButton)
    state |= MK_LBUTTON;
  if (buttons & Qt::RightButton)
    state |= MK_RBUTTON;
  if (modifiers & Qt::ShiftModifier)
    state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier)
    state |= MK_CONTROL;
  return state;
}

// Gives 0 for a key without a mapping, and callers then send no key message. Letters and digits
// become their ASCII codes, and function keys count up from 0x70: Key_F5 gives 0x70 + 4 = 0x74.
WPARAM VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return static_cast<WPARAM>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<WPARAM>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return static_cast<WPARAM>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    default:
      return 0;
  }
}

// Null for a null widget, for one that is not a toolkit window and for a host already detached.
HWND HandleOf(QWidget* widget) {
  auto* host = dynamic_cast<CHostWidget*>(widget);
  return host && host->Owner() ? host->Owner()->GetHWND() : nullptr;
}

}  // namespace

CHostWidget::CHostWidget(CWindowWnd* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_owner(owner) {
  // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would not
  // follow a hovering pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The controls are drawn, not widgets: assistive technology learns of them from the tree.
  static const bool factoryInstalled = [] {
    // The static initialiser runs this once for the process, when the first host widget is made.
    QAccessible::installFactory(&CHostAccessible::Factory);
    return true;
  }();
  (void)factoryInstalled;
}

long CHostWidget::Send(unsigned msg, unsigned long wParam, long lParam) {
  return m_owner ? static_cast<long>(m_owner->Dispatch(msg, wParam, lParam)) : 0;
}

void CHostWidget::paintEvent(QPaintEvent* event) {
  if (!m_owner)
    return;
  QPainter painter(this);
  // The context and the dirty rectangle live on this stack frame and travel as addresses inside
  // the message, so a handler must not keep either pointer after it returns.
  CRenderContext rc(painter, m_owner->GetPaintManager());
  QRect r = event->rect();
  // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
  // itself. A rectangle at left 10 and 5 wide has right() 14 but needs 15 here.
  RECT dirty{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  Send(WM_PAINT, reinterpret_cast<WPARAM>(&rc), reinterpret_cast<LPARAM>(&dirty));
}

void CHostWidget::resizeEvent(QResizeEvent*) {
  // Minimised is asked first because Qt can hold both states at once, for a maximised window that
  // was then minimised.
  WPARAM kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
  Send(WM_SIZE, kind, MAKELPARAM(width(), height()));
}

void CHostWidget::moveEvent(QMoveEvent*) { Send(WM_MOVE, 0, MAKELPARAM(x(), y())); }

void CHostWidget::mousePressEvent(QMouseEvent* event) {
  WPARAM keys = KeyState(event->buttons(), event->modifiers());
  if (event->button() == Qt::LeftButton)
    Send(WM_LBUTTONDOWN, keys, PointParam(event->pos()));
  else if (event->button() == Qt::RightButton)
    Send(WM_RBUTTONDOWN, keys, PointParam(event->pos()));
}

void CHostWidget::mouseReleaseEvent(QMouseEvent* event) {
  // On a release buttons() no longer holds the button that went up, so WM_LBUTTONUP normally comes
  // without MK_LBUTTON; on a press the new button is included.
  WPARAM keys = KeyState(event->buttons(), event->modifiers());
  if (event->button() == Qt::LeftButton)
    Send(WM_LBUTTONUP, keys, PointParam(event->pos()));
  else if (event->button() == Qt::RightButton)
    Send(WM_RBUTTONUP, keys, PointParam(event->pos()));
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so that press
// sends no WM_LBUTTONDOWN.
void CHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    Send(WM_LBUTTONDBLCLK, KeyState(event->buttons(), event->modifiers()), PointParam(event->pos()));
}

void CHostWidget::mouseMoveEvent(QMouseEvent* event) {
  Send(WM_MOUSEMOVE, KeyState(event->buttons(), event->modifiers()), PointParam(event->pos()));
}

void CHostWidget::wheelEvent(QWheelEvent* event) {
  int delta = event->angleDelta().y();
  // The delta fills the high word and the key flags the low one. The cast to 16 bits stops a
  // negative delta from spreading its sign upwards: -120 becomes 0xFF88 and, shifted, 0xFF880000.
  WPARAM w = (static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16) |
             KeyState(event->buttons(), event->modifiers());
  Send(WM_MOUSEWHEEL, w, PointParam(event->position().toPoint()));
}

void CHostWidget::leaveEvent(QEvent*) { Send(WM_MOUSELEAVE, 0, 0); }

void CHostWidget::keyPressEvent(QKeyEvent* event) {
  WPARAM vk = VirtualKey(event->key());
  // lParam carries the modifier flags in place of Win32's repeat count and scan code.
  if (vk)
    Send(WM_KEYDOWN, vk, static_cast<LPARAM>(KeyState(Qt::NoButton, event->modifiers())));
  for (QChar ch : event->text()) {
    // Control characters and DEL stay out of WM_CHAR, as do characters typed with Control held.
    // Enter therefore sends only its WM_KEYDOWN, while Shift+A sends WM_KEYDOWN and then WM_CHAR,
    // both with 'A'.
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F && !(event->modifiers() & Qt::ControlModifier))
      Send(WM_CHAR, ch.unicode(), 0);
  }
}

void CHostWidget::keyReleaseEvent(QKeyEvent* event) {
  if (WPARAM vk = VirtualKey(event->key()))
    Send(WM_KEYUP, vk, static_cast<LPARAM>(KeyState(Qt::NoButton, event->modifiers())));
}

IInputMethodUI* CHostWidget::InputMethodTarget() const {
  CPaintManagerUI* pm = m_owner ? m_owner->GetPaintManager() : nullptr;
  return pm ? dynamic_cast<IInputMethodUI*>(pm->GetFocus()) : nullptr;
}

void CHostWidget::inputMethodEvent(QInputMethodEvent* event) {
  if (event->replacementLength() != 0)
    UILog(1, "CHostWidget::inputMethodEvent", "replacing %d characters around the caret is not supported",
          event->replacementLength());
  // The composition ends before its result arrives, so the committed text lands where the
  // preedit stood.
  QString preedit = event->preeditString();
  // Without a Cursor attribute the caret is shown at the end of the preedit; an attribute of
  // length 0 hides it.
  int cursor = preedit.size();
  bool caretShown = true;
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      cursor = a.start;
      caretShown = a.length != 0;
    }
  }
  // Qt counts the cursor in UTF-16 units but the target in wide characters, so the text before the
  // cursor is converted and measured. Where wchar_t has 32 bits, an emoji before the caret counts
  // 2 in Qt and 1 here. An empty preedit is passed on too, which is how the target learns that the
  // composition is over.
  if (IInputMethodUI* target = InputMethodTarget())
    target->SetPreedit(preedit.toStdWString(), static_cast<int>(preedit.left(cursor).toStdWString().size()), caretShown);
  // One message goes out per code point, so a character that is a surrogate pair in Qt's string
  // arrives whole.
  for (uint cp : event->commitString().toUcs4())
    Send(WM_CHAR, cp, 0);
  event->accept();
}

QVariant CHostWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  IInputMethodUI* target = InputMethodTarget();
  // Answering false to ImEnabled tells the input method that the focused control takes no text
  // from it; the other queries get QWidget's defaults.
  if (!target)
    return query == Qt::ImEnabled ? QVariant(false) : QWidget::inputMethodQuery(query);
  TInputMethodState state = target->GetInputMethodState();
  // Positions count UTF-16 units, as Qt's text does.
  auto units = [&state](int chars) {
    // A negative position counts as 0 and one past the end as the whole text. With a 32-bit
    // wchar_t, position 1 after an emoji gives 2.
    return QString::fromStdWString(state.text.substr(0, static_cast<size_t>(std::max(chars, 0)))).size();
  };
  switch (query) {
    case Qt::ImEnabled:
      return state.enabled;
    case Qt::ImCursorRectangle:
      // A QRect built from two points includes both corners, hence the 1 taken off RECT's
      // exclusive edges: left 10 and right 12 give a width of 2.
      return QRect(QPoint(state.cursor.left, state.cursor.top), QPoint(state.cursor.right - 1, state.cursor.bottom - 1));
    case Qt::ImSurroundingText:
      return QString::fromStdWString(state.text);
    case Qt::ImCursorPosition:
      return units(state.cursorPos);
    case Qt::ImAnchorPosition:
      return units(state.anchorPos);
    case Qt::ImCurrentSelection: {
      // The caret may stand on either side of the anchor: caret 2 and anchor 5 give three
      // characters from position 2. Both must lie within the text, since substr throws when its
      // start is past the end.
      int from = std::min(state.cursorPos, state.anchorPos);
      int to = std::max(state.cursorPos, state.anchorPos);
      return QString::fromStdWString(state.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    }
    case Qt::ImHints: {
      Qt::InputMethodHints hints = state.multiLine ? Qt::ImhMultiLine : Qt::ImhNone;
      if (state.hidden)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
      return static_cast<int>(hints);
    }
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void CHostWidget::focusInEvent(QFocusEvent*) { Send(WM_SETFOCUS, 0, 0); }

void CHostWidget::focusOutEvent(QFocusEvent*) { Send(WM_KILLFOCUS, 0, 0); }

void CHostWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isWindow()) {
    // Qt makes the new window active before telling the old one, so the other side is known.
    bool active = isActiveWindow();
    // On deactivation this is the toolkit window taking over, or null when the active window is
    // not one of the toolkit's or belongs to another program.
    HWND other = active ? nullptr : HandleOf(QApplication::activeWindow());
    Send(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, reinterpret_cast<LPARAM>(other));
  } else if (event->type() == QEvent::WindowStateChange) {
    // Every change of state is a WM_SIZE of its kind, also when the size stays (a maximised
    // window restored to the same size).
    WPARAM kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(WM_SIZE, kind, MAKELPARAM(width(), height()));
  }
  QWidget::changeEvent(event);
}

void CHostWidget::closeEvent(QCloseEvent* event) {
  // The window decides: a close request becomes the system command, as with a title bar.
  event->ignore();
  Send(WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool CHostWidget::event(QEvent* event) {
  // Tab belongs to the window's controls, not to Qt's widget focus chain.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt reports Shift+Tab as Key_Backtab. Both go out as VK_TAB, and the Shift flag in lParam
    // tells the direction.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      Send(WM_KEYDOWN, VK_TAB, static_cast<LPARAM>(KeyState(Qt::NoButton, key->modifiers())));
      // Returning here keeps QWidget::event from moving the focus and from calling keyPressEvent,
      // which would send the Tab a second time.
      return true;
    }
  }
  if (event->type() == QEvent::ToolTip && m_owner && m_owner->GetPaintManager()) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The control is looked up by the position within the widget, while the tip is placed by the
    // screen position. Over a control without a tip, any tip still showing is hidden.
    CControlUI* control = m_owner->GetPaintManager()->FindControl(POINT{help->pos().x(), help->pos().y()});
    if (control && !control->GetToolTip().empty())
      QToolTip::showText(help->globalPos(), QString::fromStdWString(control->GetToolTip()), this);
    else
      QToolTip::hideText();
    return true;
  }
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
    Send(WM_SHOWWINDOW, event->type() == QEvent::ShowToParent ? 1 : 0, 0);
  // Show and hide events come through here as well: after their message they still get QWidget's
  // handling.
  return QWidget::event(event);
}
