#pragma once
// The caret and the selection anchor of a text box, counted in characters. Both edit boxes
// keep one, so the keys that move it behave alike in each.
#include "WinTypes.h"

class CTextSelection {
public:
  int Caret() const { return m_caret; }
  // start <= end; equal when nothing is selected.
  void Range(int& start, int& end) const;
  bool Empty() const { return m_caret == m_anchor; }

  // Moves the caret within [0, size]; without `extend` the selection collapses onto it.
  void Move(int position, bool extend, int size);
  // Selects [start, end] clamped to [0, size]; the caret ends at `end`.
  void Set(int start, int end, int size);

  // Left, Right, Home and End, extending with Shift; false for any other key.
  bool OnNavigationKey(WPARAM key, bool shift, int size);

private:
  int m_caret = 0;
  int m_anchor = 0;
};
