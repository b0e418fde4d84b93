/*
 * Gives Win32-style windows, with handles, messages, timers and modal loops, on top of Qt widgets.
 * Create builds the widget, registers a handle and sends WM_CREATE; posted messages and timers
 * come in through a receiver object, sent ones directly, and both end in Dispatch and the virtual
 * HandleMessage. DestroyWindow undoes this in a fixed order and ends a running modal loop. The
 * widget, the receiver and the handle live in Impl, and most methods do nothing or return a
 * neutral value when there is no widget.
 */
#include "CWindowWnd.h"

#include "CPaintManagerUI.h"
#include "IMessageTarget.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "detail/CHostWidget.h"
#include "detail/CPostReceiver.h"
#include "detail/DecodePicture.h"
#include "detail/X11Compositor.h"

#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Live windows, GUI thread only: handle lookup and class-name search.
std::vector<CWindowWnd*>& LiveWindows() {
  static std::vector<CWindowWnd*> windows;
  return windows;
}

// The offscreen platform (tests) has no stacking order and complains about raising.
void Raise(QWidget* w) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    w->raise();
}

// On Wayland the compositor alone gives the focus; Qt only prints a warning per request.
void Activate(QWidget* w) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    w->activateWindow();
}

// Null for an unknown handle as well as for a window without a widget.
QWidget* WidgetOf(HWND hwnd) {
  CWindowWnd* wnd = CWindowWnd::FromHandle(hwnd);
  return wnd ? static_cast<QWidget*>(wnd->GetNativeWidget()) : nullptr;
}

// A child ignores the extended style here and becomes a plain widget inside its parent.
Qt::WindowFlags FlagsFor(DWORD style, DWORD exStyle) {
  if (style & WS_CHILD)
    return Qt::Widget;
  // Skins draw their own caption and borders.
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOOLWINDOW)
    flags |= Qt::Tool;
  if (exStyle & WS_EX_TOPMOST)
    flags |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_TRANSPARENT)
    flags |= Qt::WindowTransparentForInput;
  return flags;
}

}  // namespace

void CPostReceiver::customEvent(QEvent* event) {
  if (event->type() != CPostedMessageEvent::kType)
    return;
  auto* posted = static_cast<CPostedMessageEvent*>(event);
  m_owner.Dispatch(posted->msg, posted->wParam, posted->lParam);
}

// Qt numbers timers itself, so its id is translated to the caller's, which travels in wParam. The
// id is passed by value, so the handler may kill this very timer and erase the entry.
void CPostReceiver::timerEvent(QTimerEvent* event) {
  auto it = timers.find(event->timerId());
  if (it != timers.end())
    m_owner.Dispatch(WM_TIMER, it->second, 0);
}

// The object the handle registry knows: Post queues a message for the event loop, while Send runs
// the handler at once and returns its result.
struct CWindowWnd::Impl : IMessageTarget {
  explicit Impl(CWindowWnd& o) : owner(o) {}

  void Post(UINT msg, WPARAM wParam, LPARAM lParam, CPostedPayload payload) override {
    // Runs under the registry lock; the receiver outlives the registration.
    QCoreApplication::postEvent(receiver, new CPostedMessageEvent(msg, wParam, lParam, std::move(payload)));
  }
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) override { return owner.Dispatch(msg, wParam, lParam); }
  bool IsVisible() const override { return visible.load(); }

  CWindowWnd& owner;
  HWND hwnd = nullptr;
  HWND parent = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  // Becomes null by itself when Qt deletes the widget, for example a child along with its parent,
  // which is why the methods test it before use.
  QPointer<CHostWidget> widget;
  CPostReceiver* receiver = nullptr;
  // Mirrors the last ShowWindow call, so a target's visibility can be read without touching the
  // widget; atomic for readers on other threads.
  std::atomic<bool> visible{false};
  // These two point to locals of ShowModal and are set only while a modal loop waits for this
  // window.
  QEventLoop* modalLoop = nullptr;
  UINT* modalResult = nullptr;
  UINT closeResult = IDOK;
  bool destroying = false;
};

CWindowWnd::CWindowWnd() : m_impl(std::make_unique<Impl>(*this)) {}

// Sends no messages, since the derived class and its HandleMessage are already gone; a window that
// needs WM_DESTROY must go through DestroyWindow first. The handle is unregistered before the
// receiver is deleted because Post reaches the receiver through the registry.
CWindowWnd::~CWindowWnd() {
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (m_impl->hwnd)
    UnregisterMessageTarget(m_impl->hwnd);
  delete m_impl->receiver;
  if (m_impl->widget) {
    m_impl->widget->Detach();
    m_impl->widget->hide();
    m_impl->widget->deleteLater();
  }
}

CWindowWnd* CWindowWnd::FromHandle(HWND hwnd) {
  if (!hwnd)
    return nullptr;
  for (CWindowWnd* w : LiveWindows())
    if (w->m_impl->hwnd == hwnd)
      return w;
  return nullptr;
}

// Returns the first match in order of creation; an empty caption matches any window of the class.
HWND CWindowWnd::FindWindow(const std::wstring& className, const std::wstring& caption) {
  for (CWindowWnd* w : LiveWindows())
    if (w->GetWindowClassName() == className && (caption.empty() || w->GetCaption() == caption))
      return w->GetHWND();
  return nullptr;
}

HWND CWindowWnd::GetHWND() const { return m_impl->hwnd; }

bool CWindowWnd::IsTranslucencySupported() {
  CPaintManagerUI::EnsureApplication();
  QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb"))
    return IsX11CompositorRunning();
  // The offscreen platform keeps the alpha channel in its backing store.
  return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen");
}

void* CWindowWnd::GetNativeWidget() const { return m_impl->widget.data(); }

HWND CWindowWnd::GetOwner() const { return m_impl->parent; }

// Returns the existing handle when called twice, and null for a child without a parent window or
// when WM_CREATE answers -1.
HWND CWindowWnd::Create(HWND parent, const std::wstring& caption, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy) {
  if (m_impl->hwnd) {
    UILog(2, "CWindowWnd::Create", "window %s exists already", WideToUtf8(GetWindowClassName()).c_str());
    return m_impl->hwnd;
  }
  CPaintManagerUI::EnsureApplication();
  QWidget* parentWidget = WidgetOf(parent);
  bool child = (style & WS_CHILD) != 0;
  if (child && !parentWidget) {
    UILog(3, "CWindowWnd::Create", "child window without a parent window");
    return nullptr;
  }
  m_impl->parent = parent;
  m_impl->style = style;
  m_impl->exStyle = exStyle;
  // Only a child gets a Qt parent. An owned top-level window is tied to its owner further down by
  // a transient link, so Qt does not delete it along with the owner.
  auto* widget = new CHostWidget(this, child ? parentWidget : nullptr, FlagsFor(style, exStyle));
  m_impl->widget = widget;
  if (exStyle & WS_EX_TRANSPARENT)
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (exStyle & WS_EX_LAYERED)
    widget->setAttribute(Qt::WA_TranslucentBackground);
  widget->setWindowTitle(QString::fromStdWString(caption));
  if (cx > 0 && cy > 0)
    widget->setGeometry(x, y, cx, cy);
  else
    widget->move(x, y);
  if (!child && parentWidget) {
    // Asking for the id forces the native window into being; before that windowHandle() is null
    // for a widget not yet shown.
    widget->winId();
    if (widget->windowHandle() && parentWidget->window()->windowHandle())
      widget->windowHandle()->setTransientParent(parentWidget->window()->windowHandle());
  }
  // The receiver, the handle and the list entry must all exist before WM_CREATE, whose handler may
  // already set timers, post messages or look the window up.
  m_impl->receiver = new CPostReceiver(*this);
  m_impl->hwnd = RegisterMessageTarget(m_impl.get());
  LiveWindows().push_back(this);
  // A window that refuses creation has said why (the skin loader logs its failure).
  if (Dispatch(WM_CREATE, 0, 0) == -1) {
    // OnFinalMessage may delete the object in here, so a constant is returned and no member is
    // read afterwards.
    DestroyWindow();
    return nullptr;
  }
  if (style & WS_DISABLED)
    widget->setEnabled(false);
  if (style & WS_VISIBLE)
    ShowWindow(true);
  return m_impl->hwnd;
}

// Tears the window down in order: WM_DESTROY while everything still works, then the registration,
// the receiver and the widget, then the modal loop, then WM_NCDESTROY and OnFinalMessage. A second
// call, or one made from a handler during the teardown, returns at once.
void CWindowWnd::DestroyWindow() {
  if (!m_impl->hwnd || m_impl->destroying)
    return;
  m_impl->destroying = true;
  HWND hwnd = m_impl->hwnd;
  Dispatch(WM_DESTROY, 0, 0);
  // Unregistering comes first so that no further Post can reach the receiver deleted next.
  UnregisterMessageTarget(hwnd);
  delete m_impl->receiver;
  m_impl->receiver = nullptr;
  m_impl->visible = false;
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (m_impl->widget) {
    m_impl->widget->Detach();
    m_impl->widget->hide();
    // Deleted later because this call may come from one of the widget's own event handlers.
    m_impl->widget->deleteLater();
    m_impl->widget = nullptr;
  }
  // The result is written before the loop is told to exit, as both belong to ShowModal's stack
  // frame; the pointers are then cleared.
  if (m_impl->modalResult)
    *m_impl->modalResult = m_impl->closeResult;
  if (m_impl->modalLoop)
    m_impl->modalLoop->exit(0);
  m_impl->modalLoop = nullptr;
  m_impl->modalResult = nullptr;
  // The handler can still read the handle through GetHWND, though FromHandle no longer finds the
  // window.
  Dispatch(WM_NCDESTROY, 0, 0);
  // With the handle cleared, Create can be used on this object again.
  m_impl->hwnd = nullptr;
  m_impl->destroying = false;
  // Must stay the last statement, since an override may delete the object; the local copy supplies
  // the handle that the member has lost.
  OnFinalMessage(hwnd);
}

void CWindowWnd::OnFinalMessage(HWND) {}

// Only posts the request, so the window still exists on return. The result is also stored here
// because DefWindowProc ignores a zero wParam: without this, Close(0) would leave the default
// IDOK.
void CWindowWnd::Close(UINT result) {
  if (!m_impl->hwnd)
    return;
  m_impl->closeResult = result;
  PostMessage(m_impl->hwnd, WM_CLOSE, result, 0);
}

// Needs a window made by Create, and returns 0 without one. It blocks in a nested event loop until
// DestroyWindow writes the result and ends the loop; the owner is disabled meanwhile, so it takes
// no input.
UINT CWindowWnd::ShowModal() {
  if (!m_impl->hwnd)
    return 0;
  // Copied to a local because m_impl may be gone after the loop.
  HWND owner = m_impl->parent;
  if (CWindowWnd* ownerWnd = FromHandle(owner))
    ownerWnd->EnableWindow(false);
  UINT result = 0;
  QEventLoop loop;
  m_impl->modalLoop = &loop;
  m_impl->modalResult = &result;
  ShowWindow(true);
  loop.exec();
  // The window may have deleted itself by now; only the owner is touched.
  if (CWindowWnd* ownerWnd = FromHandle(owner)) {
    ownerWnd->EnableWindow(true);
    ownerWnd->BringToFront();
  }
  return result;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  QWidget* w = m_impl->widget;
  if (!w)
    return;
  m_impl->visible = show;
  if (!show) {
    w->hide();
    return;
  }
  if (!takeFocus)
    w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->show();
  // Raising and activating are for top-level windows; a child is only shown.
  if (takeFocus && w->isWindow()) {
    Raise(w);
    Activate(w);
  }
}

bool CWindowWnd::IsVisible() const { return m_impl->widget && m_impl->widget->isVisible(); }

bool CWindowWnd::IsMinimized() const { return m_impl->widget && m_impl->widget->isMinimized(); }

bool CWindowWnd::IsMaximized() const { return m_impl->widget && m_impl->widget->isMaximized(); }

void CWindowWnd::EnableWindow(bool enable) {
  if (m_impl->widget)
    m_impl->widget->setEnabled(enable);
}

bool CWindowWnd::IsEnabled() const { return m_impl->widget && m_impl->widget->isEnabled(); }

// Picks the owner's screen, then the window's own, then the primary one, and falls back to a fixed
// 1024 by 768 area when there is no screen.
RECT CWindowWnd::GetMonitorWorkArea() const {
  QScreen* screen = nullptr;
  if (QWidget* owner = WidgetOf(m_impl->parent); owner && owner->window()->windowHandle())
    screen = owner->window()->windowHandle()->screen();
  if (!screen && m_impl->widget && m_impl->widget->windowHandle())
    screen = m_impl->widget->windowHandle()->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return RECT{0, 0, 1024, 768};
  QRect a = screen->availableGeometry();
  // The edges are computed from the width and height because QRect::right() is one less than the
  // exclusive edge a RECT holds: 1919 for a 1920-pixel screen at 0.
  return RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

// Centres on the owner if it is visible and not minimized, otherwise on the work area.
void CWindowWnd::CenterWindow() {
  QWidget* w = m_impl->widget;
  if (!w || !w->isWindow())
    return;
  RECT work = GetMonitorWorkArea();
  RECT around = work;
  CWindowWnd* owner = FromHandle(m_impl->parent);
  if (owner && owner->IsVisible() && !owner->IsMinimized())
    around = owner->GetWindowRect();
  // A window drawn for a larger screen shrinks to the work area, never below its smallest size.
  int width = std::max(w->minimumWidth(), std::min(w->width(), static_cast<int>(work.right - work.left)));
  int height = std::max(w->minimumHeight(), std::min(w->height(), static_cast<int>(work.bottom - work.top)));
  if (width != w->width() || height != w->height())
    w->resize(width, height);
  // An owner from 100 to 900 and a width of 400 give (100 + 900 - 400) / 2 = 300.
  long x = (around.left + around.right - width) / 2;
  long y = (around.top + around.bottom - height) / 2;
  // The left and top limits are applied last, so a window larger than the work area keeps its top
  // left corner on it and runs over at the right or bottom.
  x = std::max(work.left, std::min(x, work.right - width));
  y = std::max(work.top, std::min(y, work.bottom - height));
  w->move(static_cast<int>(x), static_cast<int>(y));
}

void CWindowWnd::MoveWindow(int x, int y, int cx, int cy) {
  if (m_impl->widget)
    m_impl->widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (m_impl->widget)
    m_impl->widget->resize(std::max(cx, 0), std::max(cy, 0));
}

void CWindowWnd::SetMinimumSize(int cx, int cy) {
  if (m_impl->widget)
    m_impl->widget->setMinimumSize(std::max(cx, 0), std::max(cy, 0));
}

RECT CWindowWnd::GetWindowRect() const {
  QWidget* w = m_impl->widget;
  if (!w)
    return RECT{};
  // A child's pos() is relative to its parent, so its corner is mapped to the screen instead.
  QPoint topLeft = w->isWindow() ? w->pos() : w->mapToGlobal(QPoint(0, 0));
  return RECT{topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}

RECT CWindowWnd::GetClientRect() const {
  QWidget* w = m_impl->widget;
  return w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

POINT CWindowWnd::ScreenToClient(POINT pt) const {
  QWidget* w = m_impl->widget;
  if (!w)
    return pt;
  QPoint p = w->mapFromGlobal(QPoint(static_cast<int>(pt.x), static_cast<int>(pt.y)));
  return POINT{p.x(), p.y()};
}

POINT CWindowWnd::ClientToScreen(POINT pt) const {
  QWidget* w = m_impl->widget;
  if (!w)
    return pt;
  QPoint p = w->mapToGlobal(QPoint(static_cast<int>(pt.x), static_cast<int>(pt.y)));
  return POINT{p.x(), p.y()};
}

void CWindowWnd::BringToFront() {
  QWidget* w = m_impl->widget;
  if (!w)
    return;
  // Restored first, because raising a minimized window does not bring it back.
  if (w->isMinimized())
    w->showNormal();
  Raise(w);
  Activate(w);
}

void CWindowWnd::SetCaption(const std::wstring& caption) {
  if (m_impl->widget)
    m_impl->widget->setWindowTitle(QString::fromStdWString(caption));
}

bool CWindowWnd::SetIcon(const std::wstring& file) {
  // Decoded by the toolkit rather than by QIcon from the file name, which guesses the format
  // by asking every picture plugin (~5 ms, in the message that builds the window).
  QString path = QString::fromStdWString(CPaintManagerUI::ResolvePath(file));
  QIcon icon;
  QImage image = DecodePictureFile(path);
  if (!image.isNull())
    icon.addPixmap(QPixmap::fromImage(image));
  // The "@2x" picture beside it, as QIcon takes it on scaling screens.
  int dot = path.lastIndexOf(QLatin1Char('.'));
  QImage doubled = qGuiApp->devicePixelRatio() > 1 && dot > 0
                       ? DecodePictureFile(path.left(dot) + QStringLiteral("@2x") + path.mid(dot))
                       : QImage();
  if (!image.isNull() && !doubled.isNull()) {
    // Marks the picture as the same logical size with twice the pixels, so Qt picks it for scaled
    // screens rather than as a larger icon.
    doubled.setDevicePixelRatio(2);
    icon.addPixmap(QPixmap::fromImage(doubled));
  }
  if (!m_impl->widget || icon.availableSizes().isEmpty()) {
    UILog(2, "CWindowWnd::SetIcon", "icon %s does not load", WideToUtf8(file).c_str());
    return false;
  }
  m_impl->widget->setWindowIcon(icon);
  return true;
}

std::wstring CWindowWnd::GetCaption() const {
  return m_impl->widget ? m_impl->widget->windowTitle().toStdWString() : std::wstring();
}

void CWindowWnd::InvalidateRect(const RECT& rc) {
  // Only schedules a repaint; Qt merges the areas requested before the next one.
  if (m_impl->widget)
    m_impl->widget->update(QRect(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right - rc.left),
                                 static_cast<int>(rc.bottom - rc.top)));
}

// High priority lets the message overtake those queued by Post, while several sent this way keep
// their own order. It is dropped when there is no receiver.
void CWindowWnd::PostAhead(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_impl->receiver)
    QCoreApplication::postEvent(m_impl->receiver, new CPostedMessageEvent(msg, wParam, lParam, CPostedPayload{}),
                                Qt::HighEventPriority);
}

bool CWindowWnd::SetTimer(UINT id, UINT elapse) {
  CPostReceiver* receiver = m_impl->receiver;
  if (!receiver || elapse == 0)
    return false;
  // Setting an id again replaces its timer: SetTimer(1, 500) followed by SetTimer(1, 1000) leaves
  // just the 1000 ms one.
  KillTimer(id);
  int qtId = receiver->startTimer(static_cast<int>(elapse));
  if (qtId == 0)
    return false;
  receiver->timers[qtId] = id;
  return true;
}

bool CWindowWnd::KillTimer(UINT id) {
  CPostReceiver* receiver = m_impl->receiver;
  if (!receiver)
    return false;
  // The map is keyed by Qt's id, so the caller's id has to be searched for. SetTimer keeps it
  // unique, and the loop returns right after the erase, which invalidates the iterator.
  for (auto it = receiver->timers.begin(); it != receiver->timers.end(); ++it) {
    if (it->second == id) {
      receiver->killTimer(it->first);
      receiver->timers.erase(it);
      return true;
    }
  }
  return false;
}

void CWindowWnd::SetCursor(Cursor cursor) {
  QWidget* w = m_impl->widget;
  if (!w)
    return;
  // Indexed by the Cursor value, so the order must match that enum and a new cursor needs an entry
  // here.
  static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,   Qt::PointingHandCursor, Qt::IBeamCursor,
                                           Qt::SizeHorCursor, Qt::SizeVerCursor,      Qt::SizeFDiagCursor,
                                           Qt::SizeBDiagCursor, Qt::WaitCursor};
  w->setCursor(shapes[static_cast<int>(cursor)]);
}

// The common way into HandleMessage for sent, posted and timer messages. The result stays 0 unless
// the handler returns one, and it is held in a local, so a handler that deletes the window does
// not affect the return.
LRESULT CWindowWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  UIGuard("CWindowWnd::HandleMessage", [&] { result = HandleMessage(uMsg, wParam, lParam); });
  return result;
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // An override should pass on what it does not handle, or WM_CLOSE would no longer destroy the
  // window.
  return DefWindowProc(uMsg, wParam, lParam);
}

LRESULT CWindowWnd::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  switch (uMsg) {
    case WM_CLOSE:
      // Zero means no result was given, so the one from an earlier Close or the default IDOK
      // stands.
      if (wParam)
        m_impl->closeResult = static_cast<UINT>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND: {
      QWidget* w = m_impl->widget;
      // The low four bits of a system command are reserved for Windows itself, so they are masked
      // off before the comparison.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Sent through Dispatch instead of destroying directly, so an override of HandleMessage
          // can ask the user or refuse.
          Dispatch(WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          if (w)
            w->showMinimized();
          return 0;
        case SC_MAXIMIZE:
          if (w)
            w->showMaximized();
          return 0;
        case SC_RESTORE:
          if (w)
            w->showNormal();
          return 0;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}
