#pragma once
// Shape kind 4: text. The drawing clients send it as font markup
// (<FONT FACE=.. SIZE="n" COLOR="#rrggbb" > <P>..</P>..</FONT>); it is taken apart once and
// shown as the toolkit's markup in "宋体" at the page's scale.
#include "CDraw.h"
#include "CTextUI.h"

class CDrawText : public CTextUI, public CDraw {
public:
  // The pieces of a text shape's markup.
  static constexpr const wchar_t* kDefaultSize = L"40";
  struct TParts {
    std::wstring size;    // kDefaultSize when none is given
    std::wstring colour;  // "#rrggbb", or empty
    std::wstring body;    // "<p>..</p><p>..</p>"
    std::uint32_t color = 0;
  };
  static TParts ParseMarkup(const std::string& utf8);
  // Font pixel size for the size text at the scale; kept within what a screen can show.
  static int FontPixelSize(const std::wstring& size, float scaleX, float scaleY);
  // The window's font for text shapes of that pixel size, added to its table when new.
  static int TextFont(CPaintManagerUI& manager, int pixelSize);

  CDrawText(const ShapeRecord& record, const RECT& imageRect);
  std::wstring GetClass() const override { return L"DrawText"; }

  const TParts& Parts() const { return m_parts; }
  int FontSize() const { return m_fontSize; }

  // `rc` is the board's area: the text starts at the record's corner and takes its
  // measured size at the board's width.
  void SetPos(RECT rc, bool needInvalidate = true) override;
  SIZE EstimateSize(SIZE available) override;
  RECT PaintBounds() const override { return m_rcItem; }

private:
  TParts m_parts;
  int m_fontSize = 0;
  SIZE m_measured;
};
