#pragma once
// A native window with a Win32-style message procedure. Qt input, size, activation,
// close and paint arrive at HandleMessage as WM_* messages; PostMessage from any thread
// reaches it through Qt's event queue; SendMessage calls it directly.
//
// Message parameters: mouse messages carry client coordinates in lParam (MAKELPARAM) and
// MK_* key state in wParam; WM_MOUSEWHEEL carries the signed delta in wParam's high word;
// WM_KEYDOWN/WM_KEYUP a VK_* code with MK_SHIFT/MK_CONTROL in lParam; WM_CHAR one character; WM_ACTIVATE WA_ACTIVE or
// WA_INACTIVE with the handle of the window on the other side (or null) in lParam;
// WM_SIZE a SIZE_* kind and the client size; WM_PAINT a CRenderContext* in wParam and the
// dirty RECT* in lParam; WM_TIMER the timer id in wParam.
#include "UIDefs.h"
#include "WindowStyles.h"

#include <memory>
#include <string>

class CPaintManagerUI;

class CWindowWnd {
public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  // The window behind a handle, on the GUI thread; null when gone.
  static CWindowWnd* FromHandle(HWND hwnd);
  // First live window of a class name (and caption, when given).
  static HWND FindWindow(const std::wstring& className, const std::wstring& caption = L"");

  HWND GetHWND() const;
  // The window given as parent to Create (owner or, for WS_CHILD, parent); null before.
  HWND GetOwner() const;
  operator HWND() const { return GetHWND(); }

  // Creates the native window; WM_CREATE runs inside. Null when WM_CREATE returned -1.
  // A WS_CHILD window lives inside `parent`; other windows are owned by it.
  HWND Create(HWND parent, const std::wstring& caption, DWORD style, DWORD exStyle, int x = 0, int y = 0, int cx = 0,
              int cy = 0);
  HWND Create(HWND parent, const std::wstring& caption, DWORD style, DWORD exStyle, const RECT& rc) {
    return Create(parent, caption, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  }
  // Destroys now: WM_DESTROY, then OnFinalMessage (which may delete the object).
  void DestroyWindow();
  // Posts WM_CLOSE; a modal run returns `result`.
  void Close(UINT result = IDOK);
  // Shows over a disabled owner and runs a nested loop until the window closes.
  UINT ShowModal();

  void ShowWindow(bool show = true, bool takeFocus = true);
  bool IsVisible() const;
  bool IsMinimized() const;
  bool IsMaximized() const;
  void EnableWindow(bool enable);
  bool IsEnabled() const;
  // Centres over the owner, or over the work area of its (or the primary) monitor when
  // the owner is absent, hidden or minimised; stays inside the work area.
  void CenterWindow();
  void MoveWindow(int x, int y, int cx, int cy);
  void ResizeClient(int cx, int cy);
  void SetMinimumSize(int cx, int cy);
  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  POINT ScreenToClient(POINT pt) const;
  POINT ClientToScreen(POINT pt) const;
  RECT GetMonitorWorkArea() const;
  void BringToFront();
  void SetCaption(const std::wstring& caption);
  // Window icon from a picture file (skin folder or absolute); false when it does not load.
  bool SetIcon(const std::wstring& file);
  std::wstring GetCaption() const;
  void InvalidateRect(const RECT& rc);
  // Posts ahead of the messages already queued (toolkit work they need). GUI thread.
  void PostAhead(UINT msg, WPARAM wParam, LPARAM lParam);
  // Window timers: WM_TIMER with the id in wParam reaches HandleMessage every `elapse` ms.
  bool SetTimer(UINT id, UINT elapse);
  bool KillTimer(UINT id);
  // Mouse cursor over the window.
  enum class Cursor { Arrow, Hand, IBeam, SizeWE, SizeNS, SizeNWSE, SizeNESW, Wait };
  void SetCursor(Cursor cursor);
  // Whether the screen composes translucent windows (WS_EX_LAYERED) over what lies below.
  // Without it such a window is an opaque black rectangle, so overlays stay off. On X11 this
  // asks whether a compositing manager runs; Wayland always composes.
  static bool IsTranslucencySupported();
  // Toolkit internals (tests, menus): the window's QWidget.
  void* GetNativeWidget() const;

  virtual std::wstring GetWindowClassName() const = 0;
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Paint manager used for WM_PAINT's render context (fonts, pictures); may be null.
  virtual CPaintManagerUI* GetPaintManager() { return nullptr; }

  // Entry point of every message: runs HandleMessage, containing any exception.
  LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
  // What an unhandled message does: closing, system commands.
  LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Runs after the last message; the usual place for `delete this`.
  virtual void OnFinalMessage(HWND hwnd);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
