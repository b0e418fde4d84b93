#pragma once
// Event, notification and callback types shared by every control and window of the toolkit.
#include "WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class CControlUI;

// Control event numbers. Handlers of the client compare against the raw numbers
// (mouse leave 10, enter 11, button down 13, up 14, kill focus 20, set focus 21, set cursor 23).
enum EVENTTYPE_UI {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN = 2,
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT__KEYEND = 7,
  UIEVENT__MOUSEBEGIN = 8,
  UIEVENT_MOUSEMOVE = 9,
  UIEVENT_MOUSELEAVE = 10,
  UIEVENT_MOUSEENTER = 11,
  UIEVENT_MOUSEHOVER = 12,
  UIEVENT_BUTTONDOWN = 13,
  UIEVENT_BUTTONUP = 14,
  UIEVENT_RBUTTONDOWN = 15,
  UIEVENT_DBLCLICK = 16,
  UIEVENT_CONTEXTMENU = 17,
  UIEVENT_SCROLLWHEEL = 18,
  UIEVENT__MOUSEEND = 19,
  UIEVENT_KILLFOCUS = 20,
  UIEVENT_SETFOCUS = 21,
  UIEVENT_WINDOWSIZE = 22,
  UIEVENT_SETCURSOR = 23,
  UIEVENT_TIMER = 24,
  UIEVENT__LAST = 25,
};

// Key state bits in TEventUI::wKeyState and in the wParam of mouse messages.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;

// Virtual key codes delivered with WM_KEYDOWN and UIEVENT_KEYDOWN.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_DELETE = 0x2E;

// Text alignment flags (align/valign attributes, DrawText styles).
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Control states for status pictures.
constexpr unsigned UISTATE_FOCUSED = 0x01;
constexpr unsigned UISTATE_SELECTED = 0x02;
constexpr unsigned UISTATE_DISABLED = 0x04;
constexpr unsigned UISTATE_HOT = 0x08;
constexpr unsigned UISTATE_PUSHED = 0x10;
constexpr unsigned UISTATE_CAPTURED = 0x40;

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  wchar_t chKey = 0;
  unsigned wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  std::wstring sType;
  std::wstring sText;  // "link": the link's target
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every message of its window before the window's own handling; setting bHandled
// stops the message there and makes the return value the message's result.
class IMessageFilterUI {
public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Answers class names the skin loader does not know (custom controls).
class IDialogBuilderCallback {
public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const std::wstring& pstrClass) = 0;
};

// A list of subscribers. A subscriber returning false stops the event: the later
// subscribers and the control's own handling do not see it.
template <typename T>
class CEventSource {
public:
  using Handler = std::function<bool(T&)>;

  void operator+=(Handler handler) { m_handlers.push_back(std::move(handler)); }
  void Clear() { m_handlers.clear(); }
  bool Empty() const { return m_handlers.empty(); }

  bool operator()(T& arg) const {
    for (const auto& handler : m_handlers)
      if (!handler(arg))
        return false;
    return true;
  }

private:
  std::vector<Handler> m_handlers;
};

// Win32 helpers for packing points into message parameters.
constexpr LPARAM MAKELPARAM(long lo, long hi) {
  return static_cast<LPARAM>((static_cast<unsigned long>(lo) & 0xFFFF) | ((static_cast<unsigned long>(hi) & 0xFFFF) << 16));
}
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(lp & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>((lp >> 16) & 0xFFFF); }
