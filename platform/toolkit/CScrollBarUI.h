#pragma once
// The scroll bar of a container: range, position, dragging the thumb, paging on the track.
#include "CControlUI.h"

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
  CScrollBarUI();
  std::wstring GetClass() const override { return L"ScrollBar"; }

  CContainerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CContainerUI* owner) { m_pOwner = owner; }
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal);
  int GetScrollRange() const { return m_nRange; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return m_nScrollPos; }
  // Moves the owner's content; clamped to 0..range.
  void SetScrollPos(int pos);
  int GetLineSize() const { return m_nLineSize; }
  void SetLineSize(int size) { m_nLineSize = size > 0 ? size : 1; }
  // Thickness the owner reserves for the bar.
  int GetThickness() const;
  RECT GetThumbRect() const;

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(CRenderContext& rc) override;

private:
  int TrackLength() const;
  int ThumbLength() const;

  CContainerUI* m_pOwner = nullptr;
  bool m_bHorizontal = false;
  int m_nRange = 100;
  int m_nScrollPos = 0;
  int m_nLineSize = 8;
  DWORD m_dwThumbColor = 0xFFC0C0C0;
  bool m_bDragging = false;
  POINT m_ptDragStart;
  int m_nDragStartPos = 0;
};
