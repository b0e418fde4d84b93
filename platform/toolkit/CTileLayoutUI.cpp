/*
 * Lays visible children out row by row in equal-width cells and returns the space the grid needs.
 * Floating children are placed on their own and take no cell. The column count is settled first,
 * since the cell width, the estimates and the row breaks all follow from it.
 */
#include "CTileLayoutUI.h"

#include <algorithm>

void CTileLayoutUI::SetColumns(int columns) {
  m_nColumns = std::max(columns, 0);
  NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdate();
}

void CTileLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"columns")
    m_nColumns = std::max(0L, uiattr::ToInt(value));
  else if (name == L"itemsize")
    m_szItem = uiattr::ToSize(value);
  else
    CContainerUI::SetAttribute(name, value);
}

SIZE CTileLayoutUI::LayoutItems(const RECT& rc) {
  std::vector<CControlUI*> flow;
  for (auto& item : m_items) {
    if (!item->IsVisible())
      continue;
    if (item->IsFloat())
      PlaceFloat(item.get());
    else
      flow.push_back(item.get());
  }
  long width = rc.right - rc.left;
  long gap = m_iChildPadding;
  int columns = m_nColumns;
  if (columns <= 0)
    columns = m_szItem.cx > 0 ? static_cast<int>(std::max(1L, (width + gap) / (m_szItem.cx + gap))) : 1;
  m_nLayoutColumns = columns;
  // Without an item width the columns share what the gaps leave: (320 - 20) / 3 = 100.
  long cellWidth = m_szItem.cx > 0 ? m_szItem.cx : std::max(0L, (width - gap * (columns - 1)) / columns);
  SIZE scroll = GetScrollPos();
  SIZE available{cellWidth, rc.bottom - rc.top};

  long y = rc.top - scroll.cy;
  long needed = 0;
  for (size_t rowStart = 0; rowStart < flow.size(); rowStart += columns) {
    size_t rowEnd = std::min(flow.size(), rowStart + columns);
    long rowHeight = m_szItem.cy;
    // Without a fixed item height, the tallest child with its padding sets the row.
    if (rowHeight <= 0) {
      for (size_t i = rowStart; i < rowEnd; ++i) {
        const RECT& pad = flow[i]->GetPadding();
        rowHeight = std::max(rowHeight, flow[i]->EstimateSize(available).cy + pad.top + pad.bottom);
      }
    }
    long x = rc.left - scroll.cx;
    for (size_t i = rowStart; i < rowEnd; ++i) {
      CControlUI* c = flow[i];
      const RECT& pad = c->GetPadding();
      SIZE sz = c->EstimateSize(available);
      // An estimate of zero means the child fills its cell less the padding.
      long w = sz.cx > 0 ? sz.cx : cellWidth - pad.left - pad.right;
      long h = sz.cy > 0 ? sz.cy : rowHeight - pad.top - pad.bottom;
      SIZE clamped = Clamp(c, SIZE{w, h});
      c->SetPos(RECT{x + pad.left, y + pad.top, x + pad.left + clamped.cx, y + pad.top + clamped.cy}, false);
      x += cellWidth + gap;
    }
    // The gap is counted between rows only, so the returned height has none after the last.
    long advance = rowHeight + (rowEnd < flow.size() ? gap : 0);
    y += advance;
    needed += advance;
  }
  return SIZE{width, needed};
}
