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
};
