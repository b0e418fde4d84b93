#pragma once
// The toolkit's text markup: plain text with "<i NAME>" pictures, "<a TARGET>…</a>" links,
// "<c #RRGGBB>…</c>" colour, "<f N>…</f>" font by index, "<p>…</p>" paragraphs, "<n>"
// line breaks, "<u>…</u>" and "<b>…</b>". A tag that does not parse is shown as text, so
// malformed input renders as far as it goes.
#include "WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CPaintManagerUI;
class CRenderContext;
class QString;

class CMarkupText {
public:
  enum class TokenKind { Text, Image, LineBreak, Paragraph };

  struct TToken {
    TokenKind kind = TokenKind::Text;
    std::wstring text;  // Text: the characters; Image: the picture name
    int font = -1;      // -1: the control's font
    DWORD color = 0;    // 0: the control's colour
    unsigned style = 0; // bold, underline bits
    int link = -1;      // index into the link targets
  };

  CMarkupText();
  ~CMarkupText();
  CMarkupText(const CMarkupText&) = delete;
  CMarkupText& operator=(const CMarkupText&) = delete;

  void SetText(const std::wstring& markup);
  // Text taken as it is, without tags or entities; "\n" breaks the line. Plain labels use
  // it, so they measure, wrap and draw exactly as markup does.
  void SetPlainText(const std::wstring& text);
  // One-line layouts that do not fit their width end in "…" (wrapped ones never overflow).
  void SetEndEllipsis(bool on);
  bool IsEndEllipsis() const { return m_bEndEllipsis; }
  const std::wstring& GetText() const { return m_text; }
  const std::vector<TToken>& GetTokens() const { return m_tokens; }
  const std::vector<std::wstring>& GetLinks() const { return m_links; }

  // Lays the text out at `width` (0 or less: one line per break, no wrapping) and returns
  // its size. Lines break at word boundaries, across styled runs, and inside a word only
  // when the word alone is wider than the line; CJK text breaks between characters. Each
  // line is as tall as its shaped glyphs, fallback fonts included. The result is kept until
  // the text, width, font or manager change.
  SIZE Layout(CPaintManagerUI* manager, int width, int defaultFont, bool wrap = true);
  // Paints the last layout with its top-left corner at `origin`.
  void Paint(CRenderContext& rc, POINT origin, DWORD textColor, DWORD linkColor, DWORD linkHoverColor,
             int hoverLink) const;
  // The text of each line of the last layout, pictures left out.
  std::vector<std::wstring> GetLineTexts() const;
  // Link under a point relative to the layout's top-left corner, or -1.
  int HitTestLink(POINT pt) const;

  static SIZE Measure(CPaintManagerUI* manager, const std::wstring& markup, int width, int defaultFont);
  // What the markup reads as: its characters with entities resolved, a line break as "\n",
  // pictures and tags left out.
  static std::wstring PlainText(const std::wstring& markup);

private:
  void Parse();
  // The last layout holds for `width` too.
  bool FitsUnchanged(int width) const;
  class CLineBuilder;
  // Places the text between two break opportunities, which may span several tokens.
  void PlaceSegment(CLineBuilder& builder, const QString& all, const std::vector<int>& owner, int from,
                    int to) const;

  struct TLayout;
  std::wstring m_text;
  std::vector<TToken> m_tokens;
  std::vector<std::wstring> m_links;
  std::unique_ptr<TLayout> m_layout;
  bool m_bEndEllipsis = false;
};
