#pragma once
// A native child window inside a toolkit window, for renderers that draw into a window of
// their own (video). Its native id is what libvlc and the engine take as a drawable.
#include "UIDefs.h"

#include <cstdint>
#include <memory>

class CNativeChildWnd {
public:
  CNativeChildWnd();
  ~CNativeChildWnd();
  CNativeChildWnd(const CNativeChildWnd&) = delete;
  CNativeChildWnd& operator=(const CNativeChildWnd&) = delete;

  // Creates the window hidden at `rc` (client coordinates of `parent`); false without parent.
  bool Create(HWND parent, const RECT& rc);
  bool IsCreated() const;
  // The platform window id (an X11 window on X11); 0 before creation.
  std::uintptr_t GetNativeId() const;
  void SetPos(const RECT& rc);
  RECT GetPos() const;
  void Show(bool show);
  bool IsVisible() const;
  void SetBkColor(DWORD argb);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
