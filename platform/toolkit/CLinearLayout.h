#pragma once
// The one-axis layout shared by the vertical and horizontal layouts. Pure arithmetic.
#include "WinTypes.h"

#include <vector>

class CControlUI;

class CLinearLayout {
public:
  // Lays out the visible, non-float `items` inside `rc` along one axis, shifted by `scroll`,
  // and returns the content size needed.
  static SIZE Layout(const std::vector<CControlUI*>& items, const RECT& rc, int childPadding, SIZE scroll,
                     bool vertical);
  // Height the visible, non-float `items` need at `width`: stacked when vertical, side by
  // side (each at the width the layout would give it) otherwise.
  static long ContentHeight(const std::vector<CControlUI*>& items, long width, int childPadding, bool vertical);
  // Splits side-by-side `items` into lines of at most `width`, in order: each item counts at
  // the width it asks for, a stretching one at its minimum; an item too wide for any line
  // gets a line of its own.
  static std::vector<std::vector<CControlUI*>> WrapLines(const std::vector<CControlUI*>& items, long width,
                                                         int childPadding);
  // Height of one line of side-by-side items: the tallest with its padding.
  static long LineHeight(const std::vector<CControlUI*>& line);
};
