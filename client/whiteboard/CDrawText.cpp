/*
 * Shows a text record as toolkit markup. The constructor takes the sender's markup apart once, and
 * the pieces stay fixed from then on. Each SetPos derives the font size from the current scale,
 * wraps the body in font and colour tags, measures it and places the control at that size.
 * EstimateSize hands back the last measurement.
 */
#include "CDrawText.h"

#include "CPaintManagerUI.h"
#include "TextConv.h"
#include "WebParams.h"

#include <algorithm>

namespace {

constexpr wchar_t kFontFamily[] = L"宋体";
constexpr int kMaxFontPixels = 1000;

// The text between the first `start` and the first `end` of the whole markup; to the
// end when `end` is missing or comes before `start`; empty without `start`.
std::wstring Between(const std::wstring& text, const std::wstring& start, const std::wstring& end) {
  size_t from = text.find(start);
  if (from == std::wstring::npos)
    return {};
  from += start.size();
  size_t to = end.empty() ? std::wstring::npos : text.find(end);
  if (to == std::wstring::npos || to < from)
    return text.substr(from);
  return text.substr(from, to - from);
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
  // The search resumes after the inserted text, so a replacement is not scanned again. `what` must
  // not be empty, or the loop would match forever.
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::uint32_t HexAfterHash(const std::wstring& colour) {
  size_t hash = colour.find(L'#');
  std::uint32_t value = 0;
  if (hash == std::wstring::npos)
    return 0;
  // Reading stops at the first character that is not a hex digit. The test against 0x80 comes
  // before the narrowing to char, so a wide character cannot be cut down to something that looks
  // like a digit.
  for (size_t i = hash + 1; i < colour.size() && colour[i] < 0x80 && HexDigitValue(static_cast<char>(colour[i])) >= 0;
       ++i)
    value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(static_cast<char>(colour[i])));
  return value;
}

}  // namespace

CDrawText::TParts CDrawText::ParseMarkup(const std::string& utf8) {
  std::wstring markup = Utf8ToWide(utf8);
  TParts parts;
  parts.size = Between(markup, L"SIZE=", L" COLOR");
  std::wstring colourValue = Between(markup, L"COLOR=", L"");
  // The value starts with its quote: from "#ff8000" in quotes, skipping one character and taking
  // seven leaves #ff8000.
  parts.colour = colourValue.size() > 1 ? colourValue.substr(1, 7) : std::wstring();
  parts.color = HexAfterHash(parts.colour);
  std::wstring body = Between(markup, L"<P>", L"</P></FONT>");
  ReplaceAll(body, L"&lt;", L"<");
  ReplaceAll(body, L"&gt;", L">");
  parts.size.erase(std::remove_if(parts.size.begin(), parts.size.end(), [](wchar_t c) { return c == L'"' || c == L'\''; }),
                   parts.size.end());
  if (parts.size.empty())
    parts.size = kDefaultSize;
  // Between dropped the outermost tags, so they are put back in lower case. A body of a</P><P>b
  // ends as <p>a</p><p>b</p>, and SetPos looks for that lower-case joint to tell several
  // paragraphs from one.
  parts.body = L"<p>" + body + L"</p>";
  ReplaceAll(parts.body, L"</P><P>", L"</p><p>");
  return parts;
}

int CDrawText::FontPixelSize(const std::wstring& size, float scaleX, float scaleY) {
  long digits = 0;
  for (wchar_t c : size) {
    if (c < L'0' || c > L'9')
      break;
    // Capping at every digit keeps a very long number from overflowing.
    digits = std::min<long>(digits * 10 + (c - L'0'), kMaxFontPixels * 1000L);
  }
  // The size is scaled by the mean of both scales: 40 at 0.5 and 0.75 gives 25. Text without
  // leading digits gives 0, which is raised to 1.
  long pixels = Trunc((static_cast<double>(scaleX) + scaleY) * digits * 0.5);
  return static_cast<int>(std::clamp<long>(pixels, 1, kMaxFontPixels));
}

CDrawText::CDrawText(const ShapeRecord& record, const RECT& imageRect)
    : CDraw(record, imageRect), m_parts(ParseMarkup(record.textMarkup)) {
  m_record.color = m_parts.color;
  SetShowHtml(true);
  SetEnabled(false);
  SetMouseEnabled(false);
}

int CDrawText::TextFont(CPaintManagerUI& manager, int pixelSize) {
  int font = manager.FindFont(kFontFamily, pixelSize, false, false, false);
  // A negative index means the font is not in the table yet; if adding it fails too, font 0 is
  // used.
  if (font < 0)
    font = manager.AddFont(kFontFamily, pixelSize, false, false, false);
  return font < 0 ? 0 : font;
}

void CDrawText::SetPos(RECT rc, bool needInvalidate) {
  CalcXYScale(rc);
  m_fontSize = FontPixelSize(m_parts.size, m_scaleX, m_scaleY);
  std::wstring body = m_parts.body;
  // One paragraph is measured (and shown) without its paragraph tags.
  if (body.find(L"</p><p>") == std::wstring::npos) {
    ReplaceAll(body, L"<p>", L"");
    ReplaceAll(body, L"</p>", L"");
  }
  std::wstring colour = m_parts.colour.empty() ? body : L"<c " + m_parts.colour + L">" + body + L"</c>";
  std::wstring text = L"<f " + std::to_wstring(m_pManager ? TextFont(*m_pManager, m_fontSize) : 0) + L">" + colour + L"</f>";
  if (text != m_sText) {
    // Not the label's SetText: it would ask the board to lay out every shape again, while
    // the text is placed right here.
    CControlUI::SetText(text);
    // The label's own SetText was bypassed, so the markup is brought in line here, before
    // MeasureText runs.
    if (m_markup)
      SyncMarkup();
  }
  // The limit is the whole board width, wherever the text starts.
  m_measured = MeasureText(rc.right - rc.left);
  long left = rc.left + Trunc(static_cast<double>(m_record.x * m_scaleX));
  long top = rc.top + Trunc(static_cast<double>(m_record.y * m_scaleY));
  CTextUI::SetPos(RECT{left, top, left + m_measured.cx, top + m_measured.cy}, needInvalidate);
}

SIZE CDrawText::EstimateSize(SIZE) { return m_measured; }
