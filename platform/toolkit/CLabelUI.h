#pragma once
// Text in a box: font, colours, alignment, padding, end ellipsis, and with showhtml the
// toolkit's markup (pictures, links with hover colour and the "link" notification).
#include "CControlUI.h"

#include <memory>

class CMarkupText;

class CLabelUI : public CControlUI {
public:
  CLabelUI();
  ~CLabelUI() override;
  std::wstring GetClass() const override { return L"Label"; }

  void SetText(const std::wstring& text) override;
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD argb);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetDisabledTextColor(DWORD argb);
  int GetFont() const { return m_iFont; }
  void SetFont(int index);
  unsigned GetTextStyle() const { return m_uTextStyle; }
  void SetTextStyle(unsigned style);
  const RECT& GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(const RECT& padding);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool show = true);
  bool IsMultiLine() const { return (m_uTextStyle & DT_WORDBREAK) != 0; }
  void SetMultiLine(bool multiLine = true);
  void SetLinkColors(DWORD link, DWORD hover);
  // Target of link `index` in the markup, or empty.
  std::wstring GetLinkContent(int index) const;
  // Size of the text at `width` (text padding included); markup when showhtml.
  SIZE MeasureText(long width);

  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(CRenderContext& rc) override;

protected:
  // Text colour for the current state; buttons and options refine it.
  virtual DWORD CurrentTextColor() const;
  CMarkupText& Markup();
  // Hands the text, its kind (markup or plain) and the ellipsis to the layout.
  void SyncMarkup();
  int LinkAt(POINT pt);
  RECT TextBox() const;
  // Lays the markup out in the text box; returns where its top-left corner goes.
  POINT LayoutMarkup();

  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  DWORD m_dwLinkColor = 0;
  DWORD m_dwLinkHoverColor = 0;
  int m_iFont = -1;
  unsigned m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  bool m_bShowHtml = false;
  int m_iHoverLink = -1;
  int m_iPressedLink = -1;
  std::unique_ptr<CMarkupText> m_markup;
};
