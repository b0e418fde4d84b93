/*
 * Owns an ordered list of child controls, lays them out, finds the one under a point and paints
 * them, with an optional scroll bar for each axis. Changes to the children or the insets ask for a
 * new layout through NeedUpdate; SetPos then alternates LayoutItems and ProcessScrollBar until the
 * bars settle. Ordinary children are placed inside InnerRect, floating ones relative to the
 * container's outer corner. The order of the list matters: later children are painted over earlier
 * ones of their kind and are asked first in hit tests.
 */
#include "CContainerUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"

#include <algorithm>

namespace {

// Rects that merely touch do not intersect, as the comparisons are strict.
bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Contains(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children go first so that their reaping still finds this container alive.
  m_items.clear();
  m_pVerticalScrollBar.reset();
  m_pHorizontalScrollBar.reset();
}

void CContainerUI::AttachChild(CControlUI* control) {
  // Initialises the child at once if this container already has a manager; otherwise that waits
  // until SetManager reaches the container.
  control->SetManager(m_pManager, this, m_pManager != nullptr);
  if (!IsVisible())
    control->SetInternVisible(false);
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// Takes ownership only when it returns true; after false the caller still owns the control. An
// index equal to the count appends.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control || index < 0 || index > GetCount())
    return false;
  m_items.emplace(m_items.begin() + index, control);
  AttachChild(control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  return RemoveAt(GetItemIndex(control), doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  if (index < 0 || index >= GetCount())
    return false;
  // Moved out before the erase, so the control outlives its slot. Unless it is released below, it
  // is destroyed on return, when the list no longer holds it.
  std::unique_ptr<CControlUI> item = std::move(m_items[index]);
  m_items.erase(m_items.begin() + index);
  NeedUpdate();
  if (doNotDestroy) {
    if (m_pManager)
      item->ForEach([this](CControlUI* c) { m_pManager->ReapObjects(c); });
    item->SetManager(nullptr, nullptr, false);
    // From here on the caller owns the control.
    item.release();
  }
  return true;
}

// For callers that see to the layout themselves: the same as Add but without NeedUpdate. The
// control must not be null, as it is not checked here.
void CContainerUI::AddWithoutLayout(CControlUI* control) {
  m_items.emplace_back(control);
  AttachChild(control);
}

void CContainerUI::RemoveWithoutLayout(int index) {
  if (index >= 0 && index < GetCount())
    m_items.erase(m_items.begin() + index);
}

void CContainerUI::RemoveAll() {
  m_items.clear();
  NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? m_items[index].get() : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i].get() == control)
      return i;
  return -1;
}

// The index is the place the control has afterwards: moving A to 2 in A, B, C, D gives B, C, A, D.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount())
    return false;
  std::unique_ptr<CControlUI> item = std::move(m_items[from]);
  m_items.erase(m_items.begin() + from);
  m_items.emplace(m_items.begin() + index, std::move(item));
  NeedUpdate();
  return true;
}

// Searches the whole subtree, parents before their children, and never returns the container
// itself. If a name occurs twice, the first one met wins; the walk still runs to its end.
CControlUI* CContainerUI::FindSubControl(const std::wstring& name) {
  CControlUI* found = nullptr;
  ForEach([&](CControlUI* c) {
    if (!found && c != this && c->GetName() == name)
      found = c;
  });
  return found;
}

void CContainerUI::SetInset(const RECT& inset) {
  m_rcInset = inset;
  NeedUpdate();
}

void CContainerUI::SetAutoHeight(bool autoHeight) {
  m_bAutoHeight = autoHeight;
  NeedParentUpdate();
}

void CContainerUI::SetAutoWidth(bool autoWidth) {
  m_bAutoWidth = autoWidth;
  NeedParentUpdate();
}

// A fixed height beats automatic height, and a fixed width beats automatic width. For the height,
// the width has to be known first: with 300 available, padding 10 and inset 5 on each side, the
// content is measured at 280 - 10 = 270.
SIZE CContainerUI::EstimateSize(SIZE available) {
  SIZE size = m_cxyFixed;
  if (m_bAutoWidth && size.cx == 0)
    size.cx = ContentWidth();
  if (!m_bAutoHeight || m_cxyFixed.cy > 0)
    return size;
  long width = size.cx > 0 ? size.cx : available.cx - m_rcPadding.left - m_rcPadding.right;
  long inner = std::max(0L, width - m_rcInset.left - m_rcInset.right);
  return SIZE{size.cx, ContentHeight(inner) + m_rcInset.top + m_rcInset.bottom};
}

long CContainerUI::ContentWidth() const {
  std::vector<CControlUI*> flow = FlowItems();
  if (flow.empty())
    return 0;
  // Gaps lie only between items: three items 40 wide, child padding 10 and insets of 5 give 10 +
  // 20 + 120 = 150. The early return above keeps the count minus one from wrapping round on an
  // empty list.
  long width = m_rcInset.left + m_rcInset.right + m_iChildPadding * static_cast<long>(flow.size() - 1);
  for (CControlUI* c : flow)
    width += c->GetPadding().left + c->GetFixedWidth() + c->GetPadding().right;
  return width;
}

std::vector<CControlUI*> CContainerUI::FlowItems() const {
  std::vector<CControlUI*> flow;
  for (const auto& item : m_items)
    if (item->IsVisible() && !item->IsFloat())
      flow.push_back(item.get());
  return flow;
}

// Treats the items as lying side by side, so the tallest one decides. An item estimated at 20 with
// a minimum of 30 and padding of 4 above and below counts as 38.
long CContainerUI::ContentHeight(long width) {
  long tallest = 0;
  for (CControlUI* c : FlowItems()) {
    const RECT& pad = c->GetPadding();
    long cy = c->EstimateSize(SIZE{width, 0}).cy;
    tallest = std::max(tallest, pad.top + std::max(cy, c->GetMinHeight()) + pad.bottom);
  }
  return tallest;
}

void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}

// Each flag states whether that bar should exist, so a caller changing one axis must pass the
// present state of the other. An existing bar is kept as it is, and a new one starts hidden until
// ProcessScrollBar finds something to scroll.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  if (vertical && !m_pVerticalScrollBar) {
    m_pVerticalScrollBar = std::make_unique<CScrollBarUI>();
    m_pVerticalScrollBar->SetOwner(this);
    m_pVerticalScrollBar->SetVisible(false);
    m_pVerticalScrollBar->ApplyAttributeList(m_sVScrollBarStyle);
    m_pVerticalScrollBar->SetManager(m_pManager, this, m_pManager != nullptr);
  } else if (!vertical) {
    m_pVerticalScrollBar.reset();
  }
  if (horizontal && !m_pHorizontalScrollBar) {
    m_pHorizontalScrollBar = std::make_unique<CScrollBarUI>();
    m_pHorizontalScrollBar->SetHorizontal(true);
    m_pHorizontalScrollBar->SetOwner(this);
    m_pHorizontalScrollBar->SetVisible(false);
    m_pHorizontalScrollBar->ApplyAttributeList(m_sHScrollBarStyle);
    m_pHorizontalScrollBar->SetManager(m_pManager, this, m_pManager != nullptr);
  } else if (!horizontal) {
    m_pHorizontalScrollBar.reset();
  }
  NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
  SIZE pos;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsOwnVisible())
    pos.cy = m_pVerticalScrollBar->GetScrollPos();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsOwnVisible())
    pos.cx = m_pHorizontalScrollBar->GetScrollPos();
  return pos;
}

SIZE CContainerUI::GetScrollRange() const {
  SIZE range;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsOwnVisible())
    range.cy = m_pVerticalScrollBar->GetScrollRange();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsOwnVisible())
    range.cx = m_pHorizontalScrollBar->GetScrollRange();
  return range;
}

void CContainerUI::SetScrollPos(SIZE pos) {
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetScrollPos(static_cast<int>(pos.cy));
  if (m_pHorizontalScrollBar)
    m_pHorizontalScrollBar->SetScrollPos(static_cast<int>(pos.cx));
}

void CContainerUI::LineUp() {
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollPos() - m_pVerticalScrollBar->GetLineSize());
}

void CContainerUI::LineDown() {
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollPos() + m_pVerticalScrollBar->GetLineSize());
}

void CContainerUI::HomeUp() {
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetScrollPos(0);
}

void CContainerUI::EndDown() {
  // The range may be stale until the pending layout runs; bring it up to date first.
  if (m_pManager)
    m_pManager->UpdateLayout();
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollRange());
}

// The descendants get init = false, so nested containers do not each call InitControl; it is
// called once here, after the whole subtree has its manager.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CControlUI::SetManager(manager, parent, false);
  for (auto& item : m_items)
    item->SetManager(manager, this, false);
  if (m_pVerticalScrollBar)
    m_pVerticalScrollBar->SetManager(manager, this, false);
  if (m_pHorizontalScrollBar)
    m_pHorizontalScrollBar->SetManager(manager, this, false);
  if (manager && init)
    manager->InitControl(this);
}

void CContainerUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  for (auto& item : m_items)
    item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (auto& item : m_items)
    item->SetInternVisible(IsVisible());
}

void CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"inset") {
    m_rcInset = ToRect(value);
  } else if (name == L"childpadding") {
    m_iChildPadding = static_cast<int>(ToInt(value));
  } else if (name == L"autoheight") {
    SetAutoHeight(ToBool(value));
  } else if (name == L"autowidth") {
    SetAutoWidth(ToBool(value));
  } else if (name == L"mousechild") {
    m_bMouseChildEnabled = ToBool(value);
  } else if (name == L"vscrollbar") {
    EnableScrollBar(ToBool(value), m_pHorizontalScrollBar != nullptr);
  } else if (name == L"hscrollbar") {
    EnableScrollBar(m_pVerticalScrollBar != nullptr, ToBool(value));
  } else if (name == L"vscrollbarstyle") {
    // Kept, so that a style given before the bar exists still reaches it.
    m_sVScrollBarStyle = value;
    if (m_pVerticalScrollBar)
      m_pVerticalScrollBar->ApplyAttributeList(value);
  } else if (name == L"hscrollbarstyle") {
    m_sHScrollBarStyle = value;
    if (m_pHorizontalScrollBar)
      m_pHorizontalScrollBar->ApplyAttributeList(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// The area left for content: the position less the insets and any bar showing. If these take more
// than there is, it shrinks to zero size instead of turning inside out.
RECT CContainerUI::InnerRect() const {
  RECT rc{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
          m_rcItem.bottom - m_rcInset.bottom};
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsOwnVisible())
    rc.right -= m_pVerticalScrollBar->GetThickness();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsOwnVisible())
    rc.bottom -= m_pHorizontalScrollBar->GetThickness();
  if (rc.right < rc.left)
    rc.right = rc.left;
  if (rc.bottom < rc.top)
    rc.bottom = rc.top;
  return rc;
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  if (rc == m_rcItem && !m_bUpdateNeeded)
    return;
  // Must come first, since InnerRect and the bar calculations below read the new position from
  // m_rcItem.
  CControlUI::SetPos(rc, needInvalidate);
  // A bar that appears narrows the content, so the layout may have to run twice.
  for (int pass = 0; pass < 3; ++pass) {
    // Cleared before the children run: a child that asks for a new layout while it is
    // placed (a size handler changing its height, a float placed from SetPos) keeps the
    // flag set, so the manager's next pass comes down here again instead of stopping.
    m_bUpdateNeeded = false;
    SIZE required = LayoutItems(InnerRect());
    // A vertical bar appearing in the first pass narrows the content, which may bring up the
    // horizontal one in the second. The limit of three ends the loop even if the bars go on
    // changing.
    if (!ProcessScrollBar(required))
      break;
  }
  PlaceScrollBars(m_rcItem);
}

SIZE CContainerUI::Clamp(CControlUI* control, SIZE size) {
  // std::clamp needs its lower bound not to exceed the upper one, so a maximum below the minimum
  // is raised to it: minimum 50 and maximum 30 give 50.
  size.cx = std::clamp(size.cx, control->GetMinWidth(), std::max(control->GetMinWidth(), control->GetMaxWidth()));
  size.cy = std::clamp(size.cy, control->GetMinHeight(), std::max(control->GetMinHeight(), control->GetMaxHeight()));
  return size;
}

// Gives every visible ordinary child the whole area less its own padding, so they lie on top of
// one another. The result is the size the content needs; here that is just the area given, which
// normally leaves nothing to scroll.
SIZE CContainerUI::LayoutItems(const RECT& rc) {
  for (auto& item : m_items) {
    CControlUI* c = item.get();
    if (!c->IsVisible())
      continue;
    if (c->IsFloat()) {
      PlaceFloat(c);
      continue;
    }
    const RECT& pad = c->GetPadding();
    c->SetPos(RECT{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom}, false);
  }
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Only the left and top of the float position are used; the size comes from the fixed width and
// height. In a container at 100, 50, a float at 10, 20 sized 30 by 40 gets the rect 110, 70, 140,
// 110.
void CContainerUI::PlaceFloat(CControlUI* control) {
  const RECT& xy = control->GetFloatPos();
  SIZE size{control->GetFixedWidth(), control->GetFixedHeight()};
  RECT rc{m_rcItem.left + xy.left, m_rcItem.top + xy.top, m_rcItem.left + xy.left + size.cx,
          m_rcItem.top + xy.top + size.cy};
  control->SetPos(rc, false);
}

// Shows or hides each bar and sets its range to the overflow: content 150 high in a room of 100
// scrolls by 50. Returns true if the layout is out of date because a bar came or went, or because
// the new range moved the scroll position.
bool CContainerUI::ProcessScrollBar(SIZE required) {
  RECT inner{m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
             m_rcItem.bottom - m_rcInset.bottom};
  bool changed = false;
  auto process = [&changed](CScrollBarUI* bar, long need, long room) {
    if (!bar)
      return;
    bool show = need > room;
    if (show != bar->IsOwnVisible()) {
      bar->SetVisible(show);
      changed = true;
    }
    int range = show ? static_cast<int>(need - room) : 0;
    int oldPos = bar->GetScrollPos();
    bar->SetScrollRange(range);
    if (bar->GetScrollPos() != oldPos)
      changed = true;
  };
  // Both rooms are worked out before either bar is updated, so a bar that appears now takes space
  // from the other axis only in the next pass.
  long roomY = inner.bottom - inner.top -
               (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsOwnVisible() ? m_pHorizontalScrollBar->GetThickness() : 0);
  long roomX = inner.right - inner.left -
               (m_pVerticalScrollBar && m_pVerticalScrollBar->IsOwnVisible() ? m_pVerticalScrollBar->GetThickness() : 0);
  process(m_pVerticalScrollBar.get(), required.cy, roomY);
  process(m_pHorizontalScrollBar.get(), required.cx, roomX);
  return changed;
}

// With both bars showing, each stops short of the other and the corner stays free: in an area of
// 200 by 100 with bars 10 thick, the vertical one ends at 90 and the horizontal one at 190.
void CContainerUI::PlaceScrollBars(const RECT& rc) {
  RECT inner{rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right, rc.bottom - m_rcInset.bottom};
  bool hasH = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsOwnVisible();
  bool hasV = m_pVerticalScrollBar && m_pVerticalScrollBar->IsOwnVisible();
  if (hasV) {
    int t = m_pVerticalScrollBar->GetThickness();
    m_pVerticalScrollBar->SetPos(
        RECT{inner.right - t, inner.top, inner.right, inner.bottom - (hasH ? m_pHorizontalScrollBar->GetThickness() : 0)},
        false);
  }
  if (hasH) {
    int t = m_pHorizontalScrollBar->GetThickness();
    m_pHorizontalScrollBar->SetPos(
        RECT{inner.left, inner.bottom - t, inner.right - (hasV ? m_pVerticalScrollBar->GetThickness() : 0), inner.bottom},
        false);
  }
}

// Bars come before children. Ordinary children are reached only inside the content area, while
// floats may also be hit over the insets. A container with its mouse disabled can still return a
// child, but not itself.
CControlUI* CContainerUI::FindControlAt(POINT pt) {
  if (!IsVisible() || !Contains(m_rcItem, pt))
    return nullptr;
  for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()})
    if (bar && bar->IsVisible() && Contains(bar->GetPos(), pt))
      return bar;
  if (m_bMouseChildEnabled) {
    RECT inner = InnerRect();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      CControlUI* c = it->get();
      if (!c->IsFloat() && !Contains(inner, pt))
        continue;
      if (CControlUI* hit = c->FindControlAt(pt))
        return hit;
    }
  }
  return m_bMouseEnabled ? this : nullptr;
}

// Visits the container before its contents, then the children with their subtrees, then the bars,
// whether showing or not. The list must not be changed by the visitor, as it is being iterated.
void CContainerUI::ForEach(const std::function<void(CControlUI*)>& visit) {
  visit(this);
  for (auto& item : m_items)
    item->ForEach(visit);
  if (m_pVerticalScrollBar)
    visit(m_pVerticalScrollBar.get());
  if (m_pHorizontalScrollBar)
    visit(m_pHorizontalScrollBar.get());
}

void CContainerUI::DoEvent(TEventUI& event) {
  // The wheel goes to the vertical bar only while that is visible; otherwise the base class
  // handles it.
  if (event.Type == UIEVENT_SCROLLWHEEL && m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
    m_pVerticalScrollBar->DoEvent(event);
    return;
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  if (!Intersects(rcPaint, m_rcItem))
    return;
  RECT clip = Intersection(rcPaint, m_rcItem);
  rc.PushClip(clip);
  CControlUI::DoPaint(rc, clip);
  // Ordinary children are cut off at the content area, so scrolled content does not run over the
  // insets or bars.
  RECT inner = Intersection(clip, InnerRect());
  if (!m_items.empty()) {
    rc.PushClip(inner);
    for (auto& item : m_items) {
      CControlUI* c = item.get();
      if (!c->IsVisible() || c->IsFloat())
        continue;
      if (Intersects(inner, c->GetPos()))
        c->DoPaint(rc, inner);
    }
    rc.PopClip();
    // Floats come in a second round, after the inner clip is gone, so they lie over the ordinary
    // children and may reach into the insets.
    for (auto& item : m_items) {
      CControlUI* c = item.get();
      if (c->IsVisible() && c->IsFloat() && Intersects(clip, c->GetPos()))
        c->DoPaint(rc, clip);
    }
  }
  // Painted last to stay on top of the children, and still under the outer clip, which is popped
  // only afterwards.
  for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()})
    if (bar && bar->IsVisible())
      bar->DoPaint(rc, clip);
  rc.PopClip();
}
