#pragma once
// Places children in a grid: a fixed number of columns, or as many cells of `itemsize`
// as fit the width. Rows take the item height, or the tallest estimate of the row.
#include "CContainerUI.h"

class CTileLayoutUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"TileLayout"; }

  int GetColumns() const { return m_nColumns; }
  void SetColumns(int columns);
  SIZE GetItemSize() const { return m_szItem; }
  void SetItemSize(SIZE size);
  // Columns of the last layout.
  int GetLayoutColumns() const { return m_nLayoutColumns; }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
  SIZE LayoutItems(const RECT& rc) override;

private:
  int m_nColumns = 0;
  int m_nLayoutColumns = 1;
  SIZE m_szItem;
};
