#pragma once
// A control holding child controls (owned), with inner margins, child spacing and scroll bars.
// The plain container gives every child its whole inner rectangle.
#include "CControlUI.h"
#include "CScrollBarUI.h"

#include <memory>
#include <vector>

class CContainerUI : public CControlUI {
public:
  CContainerUI();
  ~CContainerUI() override;
  std::wstring GetClass() const override { return L"Container"; }

  // Add and AddAt take ownership; they return false (and keep nothing) for null or
  // out-of-range input, in which case the caller still owns the control.
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Removes the control; it is destroyed unless doNotDestroy, when the caller owns it again.
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  bool SetItemIndex(CControlUI* control, int index);
  CControlUI* FindSubControl(const std::wstring& name);

  const RECT& GetInset() const { return m_rcInset; }
  void SetInset(const RECT& inset);
  int GetChildPadding() const { return m_iChildPadding; }
  void SetChildPadding(int padding);
  // Without a fixed height the container asks for the height of its content at the width
  // it gets (entries of a chat list); otherwise such a container stretches. Skin "autoheight".
  bool IsAutoHeight() const { return m_bAutoHeight; }
  void SetAutoHeight(bool autoHeight);
  // Without a fixed width the container asks for the width of its visible children side by
  // side (a toolbar whose buttons come and go); otherwise it stretches. Skin "autowidth".
  bool IsAutoWidth() const { return m_bAutoWidth; }
  void SetAutoWidth(bool autoWidth);
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  void SetMouseChildEnabled(bool enabled) { m_bMouseChildEnabled = enabled; }

  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar.get(); }
  CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar.get(); }
  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  void SetScrollPos(SIZE pos);
  void LineUp();
  void LineDown();
  void HomeUp();
  void EndDown();

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  SIZE EstimateSize(SIZE available) override;
  CControlUI* FindControlAt(POINT pt) override;
  void ForEach(const std::function<void(CControlUI*)>& visit) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;

protected:
  // Lays the children out inside `rc` (inner rectangle, scroll bars already taken off,
  // content shifted by the scroll position) and returns the size the content needs.
  virtual SIZE LayoutItems(const RECT& rc);
  // Rectangle inside the inner margins, without the room of visible scroll bars.
  RECT InnerRect() const;
  // Height the children need inside an inner width; the plain container stacks them all
  // over the same rectangle, so the tallest counts.
  virtual long ContentHeight(long width);
  // Width of the visible, non-float children side by side at their fixed widths.
  long ContentWidth() const;
  // Visible children that take part in the flow (floats left out).
  std::vector<CControlUI*> FlowItems() const;
  // Shows or hides the bars for content of the given size; true when a bar changed
  // visibility or the position was clamped, which means the layout must run again.
  bool ProcessScrollBar(SIZE required);
  void PlaceFloat(CControlUI* control);
  // Clamps a size to the control's minimum and maximum.
  static SIZE Clamp(CControlUI* control, SIZE size);
  // For a container that places a new child itself and repaints only what it covers (the
  // shapes of a board): unlike Add and RemoveAt, no layout of all the children follows.
  void AddWithoutLayout(CControlUI* control);
  void RemoveWithoutLayout(int index);

  std::vector<std::unique_ptr<CControlUI>> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  bool m_bMouseChildEnabled = true;
  bool m_bAutoHeight = false;
  bool m_bAutoWidth = false;
  std::unique_ptr<CScrollBarUI> m_pVerticalScrollBar;
  std::unique_ptr<CScrollBarUI> m_pHorizontalScrollBar;
  std::wstring m_sVScrollBarStyle;
  std::wstring m_sHScrollBarStyle;

private:
  void AttachChild(CControlUI* control);
  void PlaceScrollBars(const RECT& rc);
};
