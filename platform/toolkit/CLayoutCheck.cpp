/*
 * Walks a control tree that has already been laid out and collects a line of text for each layout
 * fault. On the way down it narrows a clip rectangle and tests each visible control for being cut,
 * for text larger than its box and, in linear layouts, for overlapping siblings. It also gathers
 * the floating controls and those the user reads or clicks. These two lists are compared only
 * after the walk, because a float may cover a control visited later.
 */
#include "CLayoutCheck.h"

#include "CContainerUI.h"
#include "CLabelUI.h"
#include "TextConv.h"

#include <algorithm>
#include <climits>

namespace {

struct TClip {
  RECT rc;  // what the control may cover
};

// Also false for the inverted rectangle that Intersect gives for two that don't meet, so the pair
// serves as the overlap test.
bool HasArea(const RECT& rc) { return rc.right > rc.left && rc.bottom > rc.top; }

// For 0..10 and 20..30 on one axis this yields left 20 and right 10, which has no area. Edges that
// merely touch give zero width and do not count as overlap either.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Name(CControlUI* c) {
  if (!c->GetName().empty())
    return WideToUtf8(c->GetName());
  std::string name = WideToUtf8(c->GetClass());
  if (!c->GetText().empty())
    name += " \"" + WideToUtf8(c->GetText()) + "\"";
  return name;
}

std::string Describe(CControlUI* c) {
  const RECT& r = c->GetPos();
  return Name(c) + " [" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + "]";
}

bool IsLinearLayout(CControlUI* c) {
  std::wstring cls = c->GetClass();
  return cls == L"HorizontalLayout" || cls == L"VerticalLayout";
}

// A control the student reads or clicks, as opposed to a mere box or background.
bool IsUsed(CControlUI* c) {
  // Containers are never counted, even with a text of their own; their children are judged one by
  // one.
  if (dynamic_cast<CContainerUI*>(c))
    return false;
  std::wstring cls = c->GetClass();
  for (const wchar_t* active : {L"Button", L"Option", L"CheckBox", L"Edit", L"RichEdit", L"Slider"})
    if (cls == active)
      return true;
  return !c->GetText().empty();
}

class CChecker {
public:
  explicit CChecker(std::vector<std::string>& faults) : m_faults(faults) {}

  // Checks `c` and then its children. `clip` is what the ancestors leave visible; `reportCuts` is
  // false below a control already reported as cut, which silences both the cut and the text check
  // there, while overlaps and floats are still looked at.
  void Walk(CControlUI* c, TClip clip, bool reportCuts) {
    if (!c->IsVisible())
      return;
    const RECT& rc = c->GetPos();
    if (reportCuts && HasArea(rc) && !Inside(rc, clip.rc)) {
      m_faults.push_back("cut: " + Describe(c) + " outside [" + std::to_string(clip.rc.left) + "," +
                         std::to_string(clip.rc.top) + "," + std::to_string(clip.rc.right) + "," +
                         std::to_string(clip.rc.bottom) + "]");
      reportCuts = false;  // what lies inside it is cut with it
    }
    if (reportCuts && HasArea(rc))
      CheckText(c);
    if (c->IsFloat() && HasArea(rc))
      m_floats.push_back(c);
    // A control wholly outside the clip cannot be seen, so a float over it hides nothing.
    if (IsUsed(c) && HasArea(Intersect(rc, clip.rc)))
      m_used.push_back(c);
    auto* container = dynamic_cast<CContainerUI*>(c);
    if (!container)
      return;
    TClip inner{Intersect(clip.rc, rc)};
    // Along a scrolled axis the content is meant to run past the container.
    if (container->GetVerticalScrollBar()) {
      // This replaces the limits of outer containers on this axis too, so a control scrolled out
      // of sight is still treated as used. Left and right keep their limits.
      inner.rc.top = LONG_MIN / 2;
      inner.rc.bottom = LONG_MAX / 2;
    }
    if (container->GetHorizontalScrollBar()) {
      inner.rc.left = LONG_MIN / 2;
      inner.rc.right = LONG_MAX / 2;
    }
    // Only these two classes promise that siblings lie side by side; overlap in other containers
    // is not reported.
    if (IsLinearLayout(c))
      CheckOverlaps(container);
    for (int i = 0; i < container->GetCount(); ++i)
      Walk(container->GetItemAt(i), inner, reportCuts);
  }

  void CheckFloats() {
    for (CControlUI* f : m_floats)
      for (CControlUI* used : m_used)
        if (used != f && !Related(f, used) && HasArea(Intersect(f->GetPos(), used->GetPos())))
          m_faults.push_back("covers: " + Describe(f) + " lies over " + Describe(used));
  }

private:
  void CheckOverlaps(CContainerUI* layout) {
    std::vector<CControlUI*> flow;
    for (int i = 0; i < layout->GetCount(); ++i) {
      CControlUI* item = layout->GetItemAt(i);
      // Floats are left out, since they may lie over their siblings; CheckFloats deals with them.
      if (item->IsVisible() && !item->IsFloat() && HasArea(item->GetPos()))
        flow.push_back(item);
    }
    // Starting `j` after `i` compares each pair once and no item with itself.
    for (size_t i = 0; i < flow.size(); ++i)
      for (size_t j = i + 1; j < flow.size(); ++j)
        if (HasArea(Intersect(flow[i]->GetPos(), flow[j]->GetPos())))
          m_faults.push_back("overlap: " + Describe(flow[i]) + " and " + Describe(flow[j]));
  }

  void CheckText(CControlUI* c) {
    auto* label = dynamic_cast<CLabelUI*>(c);
    // A text with an end ellipsis is meant to be shortened, so it is no fault when it does not
    // fit.
    if (!label || label->GetText().empty() || (label->GetTextStyle() & DT_END_ELLIPSIS))
      return;
    std::wstring cls = c->GetClass();
    if (cls == L"Edit" || cls == L"RichEdit" || cls == L"Progress" || cls == L"Slider")
      return;  // their text scrolls or is not shown as a label
    const RECT& rc = c->GetPos();
    long width = rc.right - rc.left;
    long height = rc.bottom - rc.top;
    SIZE needed = label->IsMultiLine() ? label->MeasureText(width) : label->MeasureText(LONG_MAX / 4);
    // The measured size includes the text padding, so it is compared with the whole box: a need of
    // 112x18 in a box of 100x20 is reported for its width.
    if (needed.cx > width || needed.cy > height)
      m_faults.push_back("text: " + Describe(c) + " needs " + std::to_string(needed.cx) + "x" +
                         std::to_string(needed.cy));
  }

  // True when one is the other's ancestor. A float naturally covers its own children, and lies
  // within its parents, without hiding anything.
  static bool Related(CControlUI* a, CControlUI* b) {
    for (CControlUI* p = b; p; p = p->GetParent())
      if (p == a)
        return true;
    for (CControlUI* p = a; p; p = p->GetParent())
      if (p == b)
        return true;
    return false;
  }

  std::vector<std::string>& m_faults;
  std::vector<CControlUI*> m_floats;
  std::vector<CControlUI*> m_used;
};

}  // namespace

std::vector<std::string> CLayoutCheck::Check(CControlUI* root, const RECT& client) {
  std::vector<std::string> faults;
  if (!root)
    return faults;
  CChecker checker(faults);
  // The root starts with the client area as its clip, so a root larger than the window is itself
  // reported as cut.
  checker.Walk(root, TClip{client}, true);
  checker.CheckFloats();
  return faults;
}
