/*
 * Keeps a text box's caret and anchor, with the selection as the span between them in either
 * direction. It holds no text: each move clamps to the size passed in, which must not be negative,
 * so stored positions are not adjusted when the text shrinks.
 */
#include "CTextSelection.h"

#include "UIDefs.h"

#include <algorithm>

void CTextSelection::Range(int& start, int& end) const {
  start = std::min(m_anchor, m_caret);
  end = std::max(m_anchor, m_caret);
}

void CTextSelection::Move(int position, bool extend, int size) {
  m_caret = std::clamp(position, 0, size);
  if (!extend)
    m_anchor = m_caret;
}

void CTextSelection::Set(int start, int end, int size) {
  m_anchor = std::clamp(start, 0, size);
  m_caret = std::clamp(end, 0, size);
}

bool CTextSelection::OnNavigationKey(WPARAM key, bool shift, int size) {
  int start = 0;
  int end = 0;
  Range(start, end);
  switch (key) {
    // With anchor 2 and caret 5, Left moves both to 2, while Shift+Left moves only the caret, to
    // 4.
    case VK_LEFT:
      // Without Shift a selection collapses to its edge, as in other text boxes.
      Move(shift || start == end ? m_caret - 1 : start, shift, size);
      return true;
    case VK_RIGHT:
      Move(shift || start == end ? m_caret + 1 : end, shift, size);
      return true;
    case VK_HOME:
      Move(0, shift, size);
      return true;
    case VK_END:
      Move(size, shift, size);
      return true;
    default:
      return false;
  }
}
