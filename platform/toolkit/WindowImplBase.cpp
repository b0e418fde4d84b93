#include "WindowImplBase.h"

#include "CControlUI.h"
#include "CDialogBuilder.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinMessages.h"

#include <QWidget>
#include <QWindow>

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
  m_pm.AddNotifier(this);
  SIZE init = m_pm.GetInitSize();
  RECT client = GetClientRect();
  auto* widget = static_cast<QWidget*>(GetNativeWidget());
  bool sized = widget && widget->testAttribute(Qt::WA_Resized);
  if (init.cx > 0 && init.cy > 0 && !sized)
    ResizeClient(static_cast<int>(init.cx), static_cast<int>(init.cy));
  SIZE minimum = m_pm.GetMinInfo();
  if (minimum.cx > 0 || minimum.cy > 0)
    SetMinimumSize(static_cast<int>(minimum.cx), static_cast<int>(minimum.cy));
  client = GetClientRect();
  m_pm.SetClientSize(SIZE{client.right, client.bottom});
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE)
    return OnCreate();
  if (uMsg == WM_LBUTTONDOWN && m_pm.IsCaptionPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
    // Dragging the caption moves the window, as a native title bar would.
    auto* widget = static_cast<QWidget*>(GetNativeWidget());
    if (widget && widget->windowHandle())
      widget->windowHandle()->startSystemMove();
    return 0;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
    return result;
  return DefWindowProc(uMsg, wParam, lParam);
}
