/*
 * Lays visible children out in one row, or in several when wrapping is on and they don't fit.
 * Floating children are placed on their own and take no part in the rows. The measuring of items
 * and the breaking into lines is left to CLinearLayout. Layout and height calculation choose
 * between one row and several in the same way, so the height asked for matches the rows placed
 * later.
 */
#include "CHorizontalLayoutUI.h"

#include "CLinearLayout.h"
#include "UIAttr.h"

#include <algorithm>

void CHorizontalLayoutUI::SetWrap(bool wrap) {
  m_bWrap = wrap;
  NeedParentUpdate();
}

void CHorizontalLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"wrap")
    SetWrap(uiattr::ToBool(value));
  else
    CContainerUI::SetAttribute(name, value);
}

SIZE CHorizontalLayoutUI::LayoutItems(const RECT& rc) {
  std::vector<CControlUI*> flow;
  for (auto& item : m_items) {
    if (!item->IsVisible())
      continue;
    if (item->IsFloat())
      PlaceFloat(item.get());
    else
      flow.push_back(item.get());
  }
  if (!m_bWrap)
    return CLinearLayout::Layout(flow, rc, m_iChildPadding, GetScrollPos(), false);
  auto lines = CLinearLayout::WrapLines(flow, rc.right - rc.left, m_iChildPadding);
  // A single line gets the whole height of `rc`; only real wrapping cuts the rows down to their
  // own line height.
  if (lines.size() <= 1)
    return CLinearLayout::Layout(flow, rc, m_iChildPadding, GetScrollPos(), false);
  SIZE needed{0, 0};
  long top = rc.top;
  for (const auto& line : lines) {
    long height = CLinearLayout::LineHeight(line);
    // The same scroll offset goes to each line, so the rows move together.
    SIZE size = CLinearLayout::Layout(line, RECT{rc.left, top, rc.right, top + height}, m_iChildPadding,
                                      GetScrollPos(), false);
    needed.cx = std::max(needed.cx, size.cx);
    top += height + m_iChildPadding;
  }
  // The loop adds a gap after the last line too, taken off here: lines of 30 and 20 with padding 5
  // advance `top` by 60, and 55 is needed.
  needed.cy = top - m_iChildPadding - rc.top;
  return needed;
}

long CHorizontalLayoutUI::ContentHeight(long width) {
  std::vector<CControlUI*> flow = FlowItems();
  if (!m_bWrap)
    return CLinearLayout::ContentHeight(flow, width, m_iChildPadding, false);
  auto lines = CLinearLayout::WrapLines(flow, width, m_iChildPadding);
  if (lines.size() <= 1)
    return CLinearLayout::ContentHeight(flow, width, m_iChildPadding, false);
  long total = m_iChildPadding * static_cast<long>(lines.size() - 1);
  for (const auto& line : lines)
    total += CLinearLayout::LineHeight(line);
  return total;
}
