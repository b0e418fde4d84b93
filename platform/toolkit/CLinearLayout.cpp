/*
 * Places a list of controls in a row or a column and works out the room they need. Items with a
 * size of their own along the layout keep it, within their limits, and those that estimate 0 share
 * what is left. The placing code is written once for both directions through a small axis helper.
 * For wrapping rows, a caller first splits the items into lines, takes each line's height and then
 * lays out each line separately.
 */
#include "CLinearLayout.h"

#include "CControlUI.h"

#include <algorithm>

namespace {

// Axis-neutral view of sizes and rectangles: "main" runs along the layout, "cross" across it.
struct SAxis {
  bool vertical;
  long Main(SIZE s) const { return vertical ? s.cy : s.cx; }
  long Cross(SIZE s) const { return vertical ? s.cx : s.cy; }
  long MinMain(CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
  long MaxMain(CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
  long MinCross(CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
  long MaxCross(CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
  long PadBefore(const RECT& p) const { return vertical ? p.top : p.left; }
  long PadAfter(const RECT& p) const { return vertical ? p.bottom : p.right; }
  long CrossPadBefore(const RECT& p) const { return vertical ? p.left : p.top; }
  long CrossPadAfter(const RECT& p) const { return vertical ? p.right : p.bottom; }
  // Turns main and cross positions back into left, top, right, bottom: main 10..50 and cross 0..20
  // give {10,0,50,20} in a row and {0,10,20,50} in a column.
  RECT Make(long main0, long main1, long cross0, long cross1) const {
    return vertical ? RECT{cross0, main0, cross1, main1} : RECT{main0, cross0, main1, cross1};
  }
};

long ClampMain(const SAxis& a, CControlUI* c, long v) {
  // std::clamp needs an upper bound no lower than the lower one, so a maximum below the minimum is
  // raised to it and the minimum wins.
  return std::clamp(v, a.MinMain(c), std::max(a.MinMain(c), a.MaxMain(c)));
}

long ClampCross(const SAxis& a, CControlUI* c, long v) {
  return std::clamp(v, a.MinCross(c), std::max(a.MinCross(c), a.MaxCross(c)));
}

}  // namespace

namespace {

// Outer height of an item laid out `width` wide (its horizontal padding inside that width).
long HeightAt(CControlUI* c, long width) {
  const RECT& pad = c->GetPadding();
  long cy = c->EstimateSize(SIZE{width, 0}).cy;
  // An item that estimates no height counts with its minimum height.
  cy = std::clamp(cy, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()));
  return pad.top + cy + pad.bottom;
}

}  // namespace

long CLinearLayout::ContentHeight(const std::vector<CControlUI*>& items, long width, int childPadding,
                                  bool vertical) {
  // Besides being the right answer, this keeps `size() - 1` below from wrapping around on an empty
  // list.
  if (items.empty())
    return 0;
  if (vertical) {
    long total = childPadding * static_cast<long>(items.size() - 1);
    for (CControlUI* c : items)
      total += HeightAt(c, width);
    return total;
  }
  // Side by side: fixed widths first, the rest shared, as Layout does.
  std::vector<long> widths;
  long fixedTotal = childPadding * static_cast<long>(items.size() - 1);
  int adjustable = 0;
  for (CControlUI* c : items) {
    const RECT& pad = c->GetPadding();
    long cx = c->EstimateSize(SIZE{width, 0}).cx;
    // Zero marks an item that shares the rest, so it must not be raised to its minimum here.
    if (cx > 0)
      cx = std::clamp(cx, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()));
    widths.push_back(cx);
    fixedTotal += pad.left + pad.right + cx;
    adjustable += cx == 0;
  }
  // With width 300, padding 10, one item of 100 and two stretching ones, 120 is taken and each of
  // the two gets 90. When the fixed part exceeds the width the share is 0, not negative.
  long share = adjustable ? std::max(0L, (width - fixedTotal) / adjustable) : 0;
  long tallest = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& pad = items[i]->GetPadding();
    long cx = widths[i] > 0 ? widths[i] : share;
    // HeightAt expects the outer width, so the item's horizontal padding is added back on.
    tallest = std::max(tallest, HeightAt(items[i], cx + pad.left + pad.right));
  }
  return tallest;
}

SIZE CLinearLayout::Layout(const std::vector<CControlUI*>& items, const RECT& rc, int childPadding, SIZE scroll,
                           bool vertical) {
  SAxis a{vertical};
  SIZE available{rc.right - rc.left, rc.bottom - rc.top};
  long room = a.Main(available);
  long crossRoom = a.Cross(available);

  // First pass: what the fixed items take, how many share the rest.
  std::vector<SIZE> estimates;
  estimates.reserve(items.size());
  long fixedTotal = 0;
  int adjustable = 0;
  for (CControlUI* c : items) {
    SIZE sz = c->EstimateSize(available);
    estimates.push_back(sz);
    const RECT& pad = c->GetPadding();
    fixedTotal += a.PadBefore(pad) + a.PadAfter(pad);
    // An estimate of 0 along the layout means "stretch"; other sizes are clamped now, exactly as
    // they will be when placed.
    if (a.Main(sz) == 0)
      ++adjustable;
    else
      fixedTotal += ClampMain(a, c, a.Main(sz));
  }
  if (items.size() > 1)
    fixedTotal += childPadding * static_cast<long>(items.size() - 1);
  // A stretching item held by its minimum or maximum keeps that size and the others share
  // what it leaves, so that the children still fill the room.
  std::vector<long> held(items.size(), -1);
  long share = 0;
  // Holds one item per round and then shares again, since each held item changes what the others
  // get. With room 300 and three stretching items, one with a maximum of 40, the share is 100 at
  // first; that item is held at 40 and the other two get 130 each. It ends because each round
  // leaves one item fewer to hold.
  for (bool changed = true; changed;) {
    changed = false;
    share = adjustable ? std::max(0L, (room - fixedTotal) / adjustable) : 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (a.Main(estimates[i]) != 0 || held[i] >= 0 || ClampMain(a, items[i], share) == share)
        continue;
      held[i] = ClampMain(a, items[i], share);
      fixedTotal += held[i];
      --adjustable;
      changed = true;
      break;
    }
  }
  // The last stretching item takes the remainder so the children fill the room exactly.
  long remainder = adjustable ? std::max(0L, room - fixedTotal - share * adjustable) : 0;

  // Scrolling only moves the starting point; sizes and the returned extent do not depend on it.
  long pos = (vertical ? rc.top - scroll.cy : rc.left - scroll.cx);
  long crossStart = (vertical ? rc.left - scroll.cx : rc.top - scroll.cy);
  long needed = 0;
  long crossNeeded = 0;
  int seenAdjustable = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    CControlUI* c = items[i];
    SIZE sz = estimates[i];
    const RECT& pad = c->GetPadding();
    long main = a.Main(sz);
    if (held[i] >= 0) {
      main = held[i];
    } else if (main == 0) {
      // `adjustable` now counts only the items not held, so the match finds the last real sharer:
      // room 100 among three gives 33, 33 and 34.
      ++seenAdjustable;
      main = share + (seenAdjustable == adjustable ? remainder : 0);
    }
    main = ClampMain(a, c, main);
    // Across the layout only a fixed size counts; estimates speak of the main axis.
    long cross = vertical ? c->GetFixedWidth() : c->GetFixedHeight();
    // Without a fixed size across the layout the item fills the room between its paddings, still
    // within its limits.
    if (cross == 0)
      cross = crossRoom - a.CrossPadBefore(pad) - a.CrossPadAfter(pad);
    cross = ClampCross(a, c, cross);
    long start = pos + a.PadBefore(pad);
    long crossPos = crossStart + a.CrossPadBefore(pad);
    c->SetPos(a.Make(start, start + main, crossPos, crossPos + cross), false);
    // The gap goes between items only, so the returned size has none after the last.
    long advance = a.PadBefore(pad) + main + a.PadAfter(pad) + (i + 1 < items.size() ? childPadding : 0);
    pos += advance;
    needed += advance;
    crossNeeded = std::max(crossNeeded, a.CrossPadBefore(pad) + cross + a.CrossPadAfter(pad));
  }
  return vertical ? SIZE{crossNeeded, needed} : SIZE{needed, crossNeeded};
}

std::vector<std::vector<CControlUI*>> CLinearLayout::WrapLines(const std::vector<CControlUI*>& items, long width,
                                                               int childPadding) {
  std::vector<std::vector<CControlUI*>> lines;
  long used = 0;
  for (CControlUI* c : items) {
    const RECT& pad = c->GetPadding();
    // A stretching item estimates 0 and so counts with its minimum width; it grows only when its
    // line is laid out.
    long cx = std::max(c->EstimateSize(SIZE{width, 0}).cx, c->GetMinWidth());
    long outer = pad.left + cx + pad.right;
    // At width 200 with padding 10 and items of 90, two use 190 and the third would reach 290, so
    // it opens a new line. An item wider than the whole width still gets a line to itself, so no
    // item is dropped and no line is empty. An empty list gives no lines.
    if (lines.empty() || used + childPadding + outer > width) {
      lines.emplace_back();
      used = outer;
    } else {
      used += childPadding + outer;
    }
    lines.back().push_back(c);
  }
  return lines;
}

long CLinearLayout::LineHeight(const std::vector<CControlUI*>& line) {
  long tallest = 0;
  for (CControlUI* c : line) {
    const RECT& pad = c->GetPadding();
    // Only fixed and minimum heights count, not estimates. An item with neither adds just its
    // padding, and Layout then stretches it to the height its neighbours set.
    long cy = std::max(c->GetFixedHeight(), c->GetMinHeight());
    tallest = std::max(tallest, pad.top + cy + pad.bottom);
  }
  return tallest;
}
