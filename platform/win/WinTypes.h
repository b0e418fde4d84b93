#pragma once
// Win32-flavoured primitive types for code written against the classroom client's
// original message model. No Windows header, and no macros: nothing here can clash
// with Qt or X11 names.
#include <cstdint>

struct HWND__;
using HWND = HWND__*;  // opaque window handle; nullptr means "no window"

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct POINT {
  long x = 0;
  long y = 0;
};

struct SIZE {
  long cx = 0;
  long cy = 0;
};

struct RECT {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;

  long Width() const { return right - left; }
  long Height() const { return bottom - top; }
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
