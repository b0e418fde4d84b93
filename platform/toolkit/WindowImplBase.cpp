#include "WindowImplBase.h"

#include <algorithm>

#include "CControlUI.h"
#include "CDialogBuilder.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinMessages.h"
#include "detail/PaintManagerImpl.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::OnClick(TNotifyUI&) {}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == L"click")
    OnClick(msg);
}

CControlUI* WindowImplBase::CreateControl(const std::wstring&) { return nullptr; }

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnCreate() {
  m_pm.Init(this);
  // The window's own filter goes first, before any control registers one.
  m_pm.AddMessageFilter(this);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFolder() + GetSkinFile(), this, &m_pm);
  if (!root)
    return -1;
  m_pm.AttachDialog(root);
  m_pm.GetImpl().PrefetchRestingImages(root);
  m_pm.AddNotifier(this);
  SIZE init = m_pm.GetInitSize();
  RECT client = GetClientRect();
  auto* widget = static_cast<QWidget*>(GetNativeWidget());
  bool sized = widget && widget->testAttribute(Qt::WA_Resized);
  if (init.cx > 0 && init.cy > 0 && !sized)
    ResizeClient(static_cast<int>(init.cx), static_cast<int>(init.cy));
  SIZE minimum = m_pm.GetMinInfo();
  // A screen smaller than the skin's smallest size (a high scale) still holds the whole
  // window: its parts squeeze rather than run past the screen's edge.
  RECT work = GetMonitorWorkArea();
  if (work.right > work.left && work.bottom > work.top) {
    minimum.cx = std::min(minimum.cx, work.right - work.left);
    minimum.cy = std::min(minimum.cy, work.bottom - work.top);
  }
  if (minimum.cx > 0 || minimum.cy > 0)
    SetMinimumSize(static_cast<int>(minimum.cx), static_cast<int>(minimum.cy));
  client = GetClientRect();
  m_pm.SetClientSize(SIZE{client.right, client.bottom});
  InitWindow();
  // After InitWindow: the fonts it adds and the texts it sets are drawn ahead too.
  m_pm.OpenFontsAhead();
  return 0;
}

unsigned WindowImplBase::SizeBoxEdges(POINT pt, SIZE client, const RECT& sizeBox) {
  unsigned edges = 0;
  if (pt.x < sizeBox.left)
    edges |= 1;
  if (pt.y < sizeBox.top)
    edges |= 2;
  if (pt.x >= client.cx - sizeBox.right)
    edges |= 4;
  if (pt.y >= client.cy - sizeBox.bottom)
    edges |= 8;
  return edges;
}

bool WindowImplBase::BeginSystemDrag(POINT pt) {
  auto* widget = static_cast<QWidget*>(GetNativeWidget());
  QWindow* window = widget && widget->isWindow() ? widget->windowHandle() : nullptr;
  if (!window)
    return false;
  // Frameless windows move by their caption and resize by their size box, as native ones do.
  // Controls under the size box (a scroll bar at the right edge) take their presses first.
  unsigned edges = IsMaximized() || !m_pm.IsPassivePoint(pt) ? 0 : SizeBoxEdges(pt, m_pm.GetClientSize(), m_pm.GetSizeBox());
  if (edges) {
    Qt::Edges qtEdges;
    if (edges & 1)
      qtEdges |= Qt::LeftEdge;
    if (edges & 2)
      qtEdges |= Qt::TopEdge;
    if (edges & 4)
      qtEdges |= Qt::RightEdge;
    if (edges & 8)
      qtEdges |= Qt::BottomEdge;
    window->startSystemResize(qtEdges);
    return true;
  }
  if (!m_pm.IsCaptionPoint(pt))
    return false;
  // The move starts once the pointer is dragged: a window manager that takes the pointer at
  // the press would swallow the second click of a double click on the caption.
  m_captionPress = pt;
  m_captionPressed = true;
  return true;
}

bool WindowImplBase::FollowCaptionDrag(POINT pt, WPARAM buttons) {
  if (!m_captionPressed)
    return false;
  if (!(buttons & MK_LBUTTON)) {
    m_captionPressed = false;
    return false;
  }
  int distance = std::abs(pt.x - m_captionPress.x) + std::abs(pt.y - m_captionPress.y);
  if (distance < QApplication::startDragDistance())
    return true;
  m_captionPressed = false;
  auto* widget = static_cast<QWidget*>(GetNativeWidget());
  if (QWindow* window = widget && widget->isWindow() ? widget->windowHandle() : nullptr)
    window->startSystemMove();
  return true;
}

void WindowImplBase::ShowSizeCursor(POINT pt) {
  if (IsMaximized() || !m_pm.IsPassivePoint(pt))
    return;
  switch (SizeBoxEdges(pt, m_pm.GetClientSize(), m_pm.GetSizeBox())) {
    case 1:
    case 4:
      SetCursor(Cursor::SizeWE);
      break;
    case 2:
    case 8:
      SetCursor(Cursor::SizeNS);
      break;
    case 1 | 2:
    case 4 | 8:
      SetCursor(Cursor::SizeNWSE);
      break;
    case 4 | 2:
    case 1 | 8:
      SetCursor(Cursor::SizeNESW);
      break;
    default:
      break;
  }
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE)
    return OnCreate();
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (uMsg == WM_LBUTTONDOWN && BeginSystemDrag(pt))
    return 0;
  if (uMsg == WM_MOUSEMOVE && FollowCaptionDrag(pt, wParam))
    return 0;
  if (uMsg == WM_LBUTTONUP || uMsg == WM_LBUTTONDBLCLK)
    m_captionPressed = false;
  if (uMsg == WM_LBUTTONDBLCLK && m_pm.IsCaptionPoint(pt) && m_pm.GetSizeBox().left > 0) {
    // A double click on the caption of a resizable window toggles maximised.
    Dispatch(WM_SYSCOMMAND, IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
    return 0;
  }
  LRESULT result = 0;
  bool handled = m_pm.MessageHandler(uMsg, wParam, lParam, result);
  if (uMsg == WM_MOUSEMOVE)
    ShowSizeCursor(pt);
  // Escape closes a dialog or popup as its close box would; main windows keep the key.
  if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE && GetOwner()) {
    Dispatch(WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  if (handled)
    return result;
  return DefWindowProc(uMsg, wParam, lParam);
}
