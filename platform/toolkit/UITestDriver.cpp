/*
 * Simulates user input by building Qt events and sending them straight to a window's widget, so
 * the handlers have run by the time a call returns. Whatever those handlers post needs a pump
 * afterwards. Control-level clicks settle the layout, turn the control's position into window
 * coordinates and then use the window-level mouse calls. Painting can be switched off per window
 * or for all of them, where an application-wide event filter extends the setting to windows shown
 * later.
 */
#include "UITestDriver.h"

#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "detail/CHostWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

namespace uitest {

namespace {

QWidget* WidgetOf(CWindowWnd& window) { return static_cast<QWidget*>(window.GetNativeWidget()); }

// Child hosts and hosts without an owner are excluded; only top-level toolkit windows pass.
bool IsToolkitWindow(QObject* object) {
  auto* host = dynamic_cast<CHostWidget*>(object);
  return host && host->Owner() && host->isWindow();
}

// Gives each toolkit window the painting asked for when it is shown: a box opened by a posted
// message after SetPaintingOfAll(false) would otherwise paint on its first exposure.
class CPaintingOfNewWindows : public QObject {
public:
  bool paint = true;

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The filter runs before the widget handles its Show event, so the setting is in place before
    // the first paint. Returning false lets the event continue to the widget.
    if (event->type() == QEvent::Show && IsToolkitWindow(object))
      static_cast<QWidget*>(object)->setUpdatesEnabled(paint);
    return false;
  }
};

void SendMouse(CWindowWnd& window, QEvent::Type type, POINT pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QWidget* w = WidgetOf(window);
  if (!w)
    return;
  QPointF local(pt.x, pt.y);
  // The event carries both local and global positions, as Qt handlers may read either one.
  QMouseEvent event(type, local, w->mapToGlobal(local.toPoint()), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// Letters and digits map by offset: 'C' becomes Key_A + 2. Unknown codes give 0, which makes
// PressKey send nothing.
int QtKey(WPARAM vk) {
  if (vk >= 'A' && vk <= 'Z')
    return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9')
    return Qt::Key_0 + static_cast<int>(vk - '0');
  switch (vk) {
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_BACK:
      return Qt::Key_Backspace;
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_DELETE:
      return Qt::Key_Delete;
    case VK_LEFT:
      return Qt::Key_Left;
    case VK_RIGHT:
      return Qt::Key_Right;
    case VK_UP:
      return Qt::Key_Up;
    case VK_DOWN:
      return Qt::Key_Down;
    case VK_HOME:
      return Qt::Key_Home;
    case VK_END:
      return Qt::Key_End;
    default:
      return 0;
  }
}

}  // namespace

CWindowWnd* WindowOf(CControlUI* control) {
  return control && control->GetManager() ? control->GetManager()->GetWindow() : nullptr;
}

// The control must not be null. Without a manager the layout step is skipped and the current
// position is used.
POINT CenterOf(CControlUI* control) {
  // Where the student sees it: a window lays out what is pending before it paints, so a
  // control just made visible has its place only after that.
  if (CPaintManagerUI* manager = control->GetManager())
    manager->UpdateLayout();
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void MouseMove(CWindowWnd& window, POINT pt) { SendMouse(window, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton); }

void MouseDown(CWindowWnd& window, POINT pt, bool right) {
  Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
  SendMouse(window, QEvent::MouseButtonPress, pt, button, button);
}

void MouseUp(CWindowWnd& window, POINT pt, bool right) {
  // Qt's button state describes what is held after the event, so a release passes no buttons while
  // a press includes its own.
  SendMouse(window, QEvent::MouseButtonRelease, pt, right ? Qt::RightButton : Qt::LeftButton, Qt::NoButton);
}

void DoubleClick(CWindowWnd& window, POINT pt) {
  MouseDown(window, pt);
  MouseUp(window, pt);
  // The double-click event takes the place of a second press, so handlers see one plain press and
  // not two.
  SendMouse(window, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, Qt::LeftButton);
  MouseUp(window, pt);
}

void Wheel(CWindowWnd& window, POINT pt, int delta) {
  QWidget* w = WidgetOf(window);
  if (!w)
    return;
  QPointF local(pt.x, pt.y);
  // The pixel delta stays empty and `delta` goes into the vertical angle delta, where 120 is one
  // notch of an ordinary wheel.
  QWheelEvent event(local, w->mapToGlobal(local.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

bool ClickAt(CControlUI* control, POINT offset) {
  CWindowWnd* window = WindowOf(control);
  if (!window)
    return false;
  control->GetManager()->UpdateLayout();
  POINT pt{control->GetPos().left + offset.x, control->GetPos().top + offset.y};
  // Moving first lets the window update what is under the pointer before the press arrives.
  MouseMove(*window, pt);
  MouseDown(*window, pt);
  MouseUp(*window, pt);
  return true;
}

bool Click(CControlUI* control) {
  if (!WindowOf(control))
    return false;
  // The size is read after layout, because a control just made visible may not have its rectangle
  // yet. A control 40 by 20 is clicked at offset {20,10}.
  control->GetManager()->UpdateLayout();
  const RECT& rc = control->GetPos();
  return ClickAt(control, POINT{(rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2});
}

void PressKey(CWindowWnd& window, WPARAM vk, unsigned keyState) {
  QWidget* w = WidgetOf(window);
  int key = QtKey(vk);
  if (!w || !key)
    return;
  Qt::KeyboardModifiers modifiers;
  if (keyState & MK_SHIFT)
    modifiers |= Qt::ShiftModifier;
  if (keyState & MK_CONTROL)
    modifiers |= Qt::ControlModifier;
  // Only Return and Space carry text here. Letters and digits arrive as bare keys, so text entry
  // goes through TypeText.
  QString text = vk == VK_RETURN ? QStringLiteral("\r") : vk == VK_SPACE ? QStringLiteral(" ") : QString();
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &release);
}

void TypeText(CWindowWnd& window, const std::wstring& text) {
  QWidget* w = WidgetOf(window);
  if (!w)
    return;
  // The whole string is committed in one input-method event, with no key presses or releases.
  QInputMethodEvent event;
  event.setCommitString(QString::fromStdWString(text));
  QApplication::sendEvent(w, &event);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before any pumping, so one that already holds returns at once without
  // processing events. At the timeout it is tested a last time, and a zero timeout pumps nothing.
  while (!condition()) {
    if (timer.elapsed() >= timeoutMs)
      return condition();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents alone can leave deleteLater objects waiting for an outer event loop, so their
    // deletion is forced here. A condition that waits for an object to go would otherwise time
    // out.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

void PumpPending() {
  QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SetPainting(CWindowWnd& window, bool paint) {
  if (QWidget* w = WidgetOf(window))
    w->setUpdatesEnabled(paint);
}

void SetPaintingOfAll(bool paint) {
  // The first call installs the filter, and later calls reuse it and only change its flag.
  static CPaintingOfNewWindows* newWindows = [] {
    auto* filter = new CPaintingOfNewWindows;  // lives as long as the application
    qApp->installEventFilter(filter);
    return filter;
  }();
  // The flag covers windows shown from now on, while the loop covers those that already exist,
  // hidden ones included.
  newWindows->paint = paint;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsToolkitWindow(w))
      w->setUpdatesEnabled(paint);
}

void DestroyShownWindowsBut(CWindowWnd& keep) {
  // Windows are gathered first and destroyed in a second pass, so the widget walk is over before
  // any of them goes.
  std::vector<CWindowWnd*> others;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* host = dynamic_cast<CHostWidget*>(w); host && host->Owner() && host->Owner() != &keep && w->isVisible())
      others.push_back(host->Owner());
  for (CWindowWnd* window : others)
    window->DestroyWindow();
}

bool SaveWindowPng(CWindowWnd& window, const std::string& path) {
  QWidget* w = WidgetOf(window);
  // False covers both a window without a widget and a file that could not be written.
  return w && w->grab().save(QString::fromStdString(path), "PNG");
}

QImage GrabWindow(CWindowWnd& window) {
  QWidget* w = WidgetOf(window);
  // A fixed pixel format lets callers read or compare pixels without depending on what the
  // platform's pixmap uses.
  return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

}  // namespace uitest
