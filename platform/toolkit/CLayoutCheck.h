#pragma once
// Looks at a laid-out control tree as a student would and lists what looks broken: a visible
// control cut by its parent or by the window, two siblings of a linear layout on top of each
// other, a floating control covering a text or a control the student uses, and a text that
// does not fit its label and has no end ellipsis. Lines along an axis a container scrolls are
// not cuts. One line per fault, naming the controls and their rectangles.
#include "UIDefs.h"

#include <string>
#include <vector>

class CControlUI;

class CLayoutCheck {
public:
  // `client` is the window's client area the tree was laid out in.
  static std::vector<std::string> Check(CControlUI* root, const RECT& client);
};
