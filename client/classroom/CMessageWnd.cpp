/*
 * Shows notices without blocking the caller: Notify and Ask fill a heap object and Show returns
 * while the box is still open. The buttons, the desktop close and the countdown all end in Finish,
 * which closes the window and hands one result to the callback. The object lives until
 * OnFinalMessage deletes it, so it must be made with new.
 */
#include "CMessageWnd.h"

#include "CButtonUI.h"
#include "WinMessages.h"

namespace {
constexpr UINT kCloseTimer = 0;
constexpr UINT kSecond = 1000;
}  // namespace

CMessageWnd::CMessageWnd(HWND parent, int autoCloseSeconds) : m_parent(parent), m_secondsLeft(autoCloseSeconds) {}

void CMessageWnd::SetText(const std::wstring& text, const std::wstring& icon) {
  m_text = text;
  if (!icon.empty())
    m_icon = icon;
}

void CMessageWnd::SetButtons(const std::wstring& okText, const std::wstring& cancelText, bool cancelVisible) {
  m_okText = okText;
  m_cancelText = cancelText;
  m_cancelVisible = cancelVisible;
}

HWND CMessageWnd::Show(Callback callback, std::uintptr_t userValue) {
  // Texts, icon and buttons must be set before this call, since InitWindow copies them into the
  // controls once.
  m_callback = std::move(callback);
  m_userValue = userValue;
  HWND hwnd = Create(m_parent, m_title, WS_POPUP | WS_CAPTION, 0);
  if (!hwnd) {
    delete this;
    return nullptr;
  }
  CenterWindow();
  ShowWindow(true);
  BringToFront();
  return hwnd;
}

HWND CMessageWnd::Notify(HWND parent, const std::wstring& text, int autoCloseSeconds, Callback callback,
                         const std::wstring& okText) {
  auto* box = new CMessageWnd(parent, autoCloseSeconds);
  box->SetText(text);
  box->SetButtons(okText, L"取消", false);
  return box->Show(std::move(callback));
}

HWND CMessageWnd::Ask(HWND parent, const std::wstring& text, const std::wstring& okText,
                      const std::wstring& cancelText, std::function<void()> onOk) {
  auto* box = new CMessageWnd(parent, 0);
  box->SetText(text);
  box->SetButtons(okText, cancelText, true);
  // Only OK reaches `onOk`; cancel and close end the box silently. With 0 seconds there is no
  // countdown, so the question waits for an answer.
  return box->Show([onOk = std::move(onOk)](int result, std::uintptr_t) {
    if (result == kResultOk && onOk)
      onOk();
  });
}

void CMessageWnd::InitWindow() {
  auto set = [this](const wchar_t* name, const std::wstring& text) {
    if (CControlUI* control = FindControl(name))
      control->SetText(text);
  };
  set(L"TitleTxtLab", m_title);
  set(L"MainTxtLab", m_text);
  set(L"btnOK", m_okText);
  set(L"btnCancel", m_cancelText);
  if (CControlUI* icon = FindControl(L"MainIconLab"))
    icon->SetBkImage(m_icon);
  if (CControlUI* cancel = FindControl(L"btnCancel"))
    cancel->SetVisible(m_cancelVisible);
  CControlUI* close = FindControl(L"btnClose");
  // The timer hangs on the close button, so a skin without btnClose has no countdown. With 3
  // seconds the count goes 2, 1, 0 and the third tick closes the box.
  if (close && m_secondsLeft > 0) {
    close->OnEvent += [this](TEventUI& event) { return OnCloseTimer(event); };
    GetPaintManagerUI().SetTimer(close, kCloseTimer, kSecond);
  }
}

bool CMessageWnd::OnCloseTimer(TEventUI& event) {
  // True passes other events on to the button's own handling; false ends the tick here.
  if (event.Type != UIEVENT_TIMER || event.wParam != kCloseTimer)
    return true;
  if (--m_secondsLeft <= 0) {
    GetPaintManagerUI().KillTimer(event.pSender, kCloseTimer);
    Finish(kResultCancel);
  }
  return false;
}

void CMessageWnd::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnOK")
    Finish(kResultOk);
  else if (name == L"btnCancel" || name == L"btnClose")
    Finish(kResultCancel);
}

void CMessageWnd::Finish(int result) {
  // A second click or a late tick can arrive before the window is gone; the flag keeps the
  // callback to one call.
  if (m_finished)
    return;
  m_finished = true;
  // The callback may end the program or open another box; this one closes either way.
  Callback callback = std::move(m_callback);
  Close(static_cast<UINT>(result));
  if (callback)
    callback(result, m_userValue);
}

LRESULT CMessageWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A close from the desktop counts as the close button.
  if (uMsg == WM_SYSCOMMAND && wParam == SC_CLOSE && !m_finished) {
    Finish(kResultCancel);
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CMessageWnd::OnFinalMessage(HWND) { delete this; }
