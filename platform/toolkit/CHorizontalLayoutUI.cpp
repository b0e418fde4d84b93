#include "CHorizontalLayoutUI.h"

#include "CLinearLayout.h"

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
  return CLinearLayout::Layout(flow, rc, m_iChildPadding, GetScrollPos(), false);
}

long CHorizontalLayoutUI::ContentHeight(long width) {
  return CLinearLayout::ContentHeight(FlowItems(), width, m_iChildPadding, false);
}
