#include "CMarkupText.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "UIAttr.h"
#include "detail/PaintManagerImpl.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

struct SStyle {
  int font = -1;
  DWORD color = 0;
  unsigned style = 0;
  int link = -1;
};

bool ParseHexColor(const std::wstring& arg, DWORD& color) {
  if (arg.size() < 2 || arg[0] != L'#')
    return false;
  size_t digits = arg.size() - 1;
  if (digits != 6 && digits != 8)
    return false;
  if (!std::all_of(arg.begin() + 1, arg.end(), [](wchar_t c) { return std::iswxdigit(c); }))
    return false;
  color = uiattr::ToColor(arg);
  return true;
}

bool ParseIndex(const std::wstring& arg, int& value) {
  if (arg.empty() || arg.size() > 6 || !std::all_of(arg.begin(), arg.end(), [](wchar_t c) { return std::iswdigit(c); }))
    return false;
  value = static_cast<int>(uiattr::ToInt(arg));
  return true;
}

// Text that came from the network is escaped before it becomes markup, so the three
// characters markup itself uses arrive as entities; anything else stays literal.
size_t DecodeEntity(const std::wstring& text, size_t at, std::wstring& out) {
  static const struct {
    const wchar_t* entity;
    wchar_t ch;
  } kEntities[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}};
  for (const auto& e : kEntities) {
    size_t len = std::wcslen(e.entity);
    if (text.compare(at, len, e.entity) == 0) {
      out += e.ch;
      return len;
    }
  }
  out += L'&';
  return 1;
}

std::wstring FirstWord(const std::wstring& s) {
  size_t end = s.find(L' ');
  return end == std::wstring::npos ? s : s.substr(0, end);
}

}  // namespace

struct CMarkupText::TLayout {
  struct TFrag {
    int token;
    QString text;
    QRect rect;
    int baseline;
    // Shaped once, drawn many times. The runs were shaped with their baseline `shapeAscent`
    // below their origin.
    QList<QGlyphRun> runs;
    qreal shapeAscent = 0;
  };
  CPaintManagerUI* manager = nullptr;
  int width = 0;
  int font = -1;
  bool wrap = true;
  bool ellipsis = false;
  int fontCount = -1;
  SIZE size;
  std::vector<TFrag> frags;
};

// Fills one line at a time from the left and closes it at the height of its shaped glyphs.
class CMarkupText::CLineBuilder {
public:
  CLineBuilder(const CMarkupText& owner, TLayout& layout)
      : m_owner(owner), m_layout(layout), m_impl(layout.manager->GetImpl()),
        m_wrapping(layout.wrap && layout.width > 0), m_base(FontOf(-1)) {}

  bool Wrapping() const { return m_wrapping; }
  CPaintManagerUI* Manager() const { return m_layout.manager; }
  int Width() const { return m_layout.width; }
  int X() const { return m_x; }
  bool Empty() const { return m_line.empty(); }

  const TQtFont& FontOf(int token) {
    if (token < 0)
      return m_impl.Font(*m_layout.manager, m_layout.font, 0);
    const TToken& t = m_owner.m_tokens[token];
    return m_impl.Font(*m_layout.manager, t.font >= 0 ? t.font : m_layout.font, t.style);
  }

  // Where the line would end with `text` appended: as AddText does, text of the last piece's
  // token joins it and is measured with it, not as the sum of two rounded advances.
  int XAfter(int token, const QString& text) {
    const TQtFont& f = FontOf(token);
    if (!m_line.empty() && m_line.back().token == token && !m_line.back().text.isEmpty())
      return m_x - m_line.back().width + f.Advance(m_line.back().text + text);
    return m_x + f.Advance(text);
  }

  // Text that stays on this line (cut with an ellipsis when a one-line layout overflows).
  void AddText(int token, const QString& text) {
    if (text.isEmpty() || m_cut)
      return;
    const TQtFont& f = FontOf(token);
    QString piece = text;
    if (!m_wrapping && m_layout.ellipsis && m_layout.width > 0 &&
        m_x + f.Advance(piece) > m_layout.width) {
      piece = piece.left(LongestPrefix(f, piece, 0, m_layout.width - m_x));
      m_cut = true;
    }
    if (!m_line.empty() && m_line.back().token == token && !m_line.back().text.isEmpty()) {
      m_line.back().text += piece;
    } else {
      m_line.push_back(SPending{token, piece, 0, 0});
    }
    m_x -= m_line.back().width;
    m_line.back().width = f.Advance(m_line.back().text);
    m_x += m_line.back().width;
  }

  // A word wider than the line: as much as fits on each line. The word is walked by its offset
  // and measured only as far as a line reaches: a word of a megabyte costs its length, not its
  // length times its lines.
  void AddTextBroken(int token, const QString& word) {
    const TQtFont& f = FontOf(token);
    int from = 0;
    while (from < word.size()) {
      int take = LongestPrefix(f, word, from, m_layout.width - m_x);
      if (take == word.size() - from) {
        AddText(token, word.mid(from));
        return;
      }
      if (take == 0) {
        if (m_x > 0) {
          FinishLine(false);
          continue;
        }
        take = word.size() - from > 1 && word.at(from).isHighSurrogate() ? 2 : 1;
      }
      AddText(token, word.mid(from, take));
      FinishLine(false);
      from += take;
    }
  }

  void AddImage(int token, const TImageInfo& info) {
    if (m_cut)
      return;
    if (!m_wrapping && m_layout.ellipsis && m_layout.width > 0 && m_x + info.width > m_layout.width) {
      m_cut = true;
      return;
    }
    m_line.push_back(SPending{token, QString(), info.width, info.height});
    m_x += info.width;
  }

  void FinishLine(bool emptyLineCounts) {
    if (m_cut)
      EndWithEllipsis();
    m_cut = false;
    if (m_line.empty()) {
      if (emptyLineCounts)
        m_y += m_base.metrics.height();
      m_x = 0;
      return;
    }
    std::vector<TLayout::TFrag> frags;
    std::vector<std::pair<int, int>> extents;  // ascent, descent of each fragment
    int ascent = 0;
    int descent = 0;
    int x = 0;
    for (SPending& p : m_line) {
      TLayout::TFrag frag{p.token, p.text, QRect(x, 0, p.width, p.height), 0, {}, 0};
      std::pair<int, int> extent{p.height, 0};
      if (!p.text.isEmpty())
        extent = Shape(frag);
      ascent = std::max(ascent, extent.first);
      descent = std::max(descent, extent.second);
      x += frag.rect.width();
      frags.push_back(std::move(frag));
      extents.push_back(extent);
    }
    for (size_t i = 0; i < frags.size(); ++i) {
      frags[i].baseline = m_y + ascent;
      frags[i].rect.setTop(m_y + ascent - extents[i].first);
      frags[i].rect.setHeight(extents[i].first + extents[i].second);
      m_layout.frags.push_back(std::move(frags[i]));
    }
    m_maxWidth = std::max(m_maxWidth, x);
    m_y += ascent + descent;
    m_line.clear();
    m_x = 0;
  }

  SIZE Size() const { return SIZE{m_maxWidth, m_y}; }

private:
  struct SPending {
    int token;
    QString text;  // empty for a picture
    int width;
    int height;    // pictures only
  };

  // Longest prefix of `text` from `from` on no wider than `room`, never splitting a surrogate
  // pair. The prefix tried doubles until it is too wide, then halves in between: no measurement
  // is longer than twice what fits.
  static int LongestPrefix(const TQtFont& f, const QString& text, int from, int room) {
    const int size = text.size() - from;
    // Each prefix is tried once: measured afresh, not remembered.
    auto fits = [&](int length) { return f.metrics.horizontalAdvance(text.mid(from, length)) <= room; };
    int lo = 0;
    int hi = 1;
    while (hi < size && fits(hi)) {
      lo = hi;
      hi *= 2;
    }
    hi = std::min(hi, size);
    while (lo < hi) {
      int mid = (lo + hi + 1) / 2;
      if (fits(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    if (lo > 0 && lo < size && text[from + lo - 1].isHighSurrogate())
      --lo;
    return lo;
  }

  // The line's height comes from the shaped glyphs: a fallback font (CJK glyphs in a Latin
  // font) is taller than the font asked for, and drawing places it by its own ascent.
  std::pair<int, int> Shape(TLayout::TFrag& frag) {
    const TQtFont& f = FontOf(frag.token);
    QTextLayout shaper(frag.text, f.font);
    shaper.setCacheEnabled(false);
    shaper.beginLayout();
    QTextLine line = shaper.createLine();
    shaper.endLayout();
    if (!line.isValid())
      return {f.metrics.ascent(), f.metrics.descent()};
    frag.shapeAscent = line.ascent();
    frag.runs = shaper.glyphRuns();
    for (QGlyphRun& run : frag.runs)
      run.setUnderline(f.font.underline());
    int ascent = std::max(f.metrics.ascent(), static_cast<int>(std::ceil(line.ascent())));
    int descent = std::max(f.metrics.descent(), static_cast<int>(std::ceil(line.descent())));
    return {ascent, descent};
  }

  void EndWithEllipsis() {
    auto last = std::find_if(m_line.rbegin(), m_line.rend(), [](const SPending& p) { return !p.text.isEmpty(); });
    if (last == m_line.rend())
      return;
    const TQtFont& f = FontOf(last->token);
    static const QString kEllipsis(QChar(0x2026));
    int ell = f.Advance(kEllipsis);
    while (!last->text.isEmpty() && m_x + ell > m_layout.width) {
      int chop = last->text.size() > 1 && last->text.at(last->text.size() - 1).isLowSurrogate() ? 2 : 1;
      last->text.chop(chop);
      m_x -= last->width;
      last->width = f.metrics.horizontalAdvance(last->text);
      m_x += last->width;
    }
    last->text += kEllipsis;
    m_x += ell;
    last->width += ell;
  }

  const CMarkupText& m_owner;
  TLayout& m_layout;
  CPaintManagerUI::Impl& m_impl;
  bool m_wrapping;
  const TQtFont& m_base;
  std::vector<SPending> m_line;
  bool m_cut = false;
  int m_x = 0;
  int m_y = 0;
  int m_maxWidth = 0;
};

CMarkupText::CMarkupText() = default;
CMarkupText::~CMarkupText() = default;

void CMarkupText::SetText(const std::wstring& markup) {
  if (markup == m_text && (!m_tokens.empty() || markup.empty()))
    return;
  m_text = markup;
  m_layout.reset();
  Parse();
}

std::wstring CMarkupText::PlainText(const std::wstring& markup) {
  CMarkupText parsed;
  parsed.SetText(markup);
  std::wstring plain;
  for (const TToken& token : parsed.GetTokens()) {
    if (token.kind == TokenKind::Text)
      plain += token.text;
    else if (token.kind != TokenKind::Image && !plain.empty())
      plain += L'\n';
  }
  return plain;
}

void CMarkupText::SetPlainText(const std::wstring& text) {
  m_text = text;
  m_layout.reset();
  m_tokens.clear();
  m_links.clear();
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(L'\n', from);
    std::wstring line = text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
    if (!line.empty() && line.back() == L'\r')
      line.pop_back();
    if (!line.empty()) {
      TToken t;
      t.text = line;
      m_tokens.push_back(std::move(t));
    }
    if (end == std::wstring::npos)
      break;
    TToken br;
    br.kind = TokenKind::LineBreak;
    m_tokens.push_back(br);
    from = end + 1;
  }
}

void CMarkupText::SetEndEllipsis(bool on) {
  if (on == m_bEndEllipsis)
    return;
  m_bEndEllipsis = on;
  m_layout.reset();
}

void CMarkupText::Parse() {
  m_tokens.clear();
  m_links.clear();
  std::vector<SStyle> stack{SStyle{}};
  std::vector<char> pushedBy;  // which tag opened each stack level: 'a','c','f','u','b'

  auto appendText = [&](const std::wstring& text) {
    if (text.empty())
      return;
    const SStyle& s = stack.back();
    if (!m_tokens.empty()) {
      TToken& last = m_tokens.back();
      if (last.kind == TokenKind::Text && last.font == s.font && last.color == s.color && last.style == s.style &&
          last.link == s.link) {
        last.text += text;
        return;
      }
    }
    TToken t;
    t.text = text;
    t.font = s.font;
    t.color = s.color;
    t.style = s.style;
    t.link = s.link;
    m_tokens.push_back(std::move(t));
  };
  auto push = [&](char tag, SStyle s) {
    stack.push_back(s);
    pushedBy.push_back(tag);
  };
  auto pop = [&](char tag) {
    // Closing a tag that is not open is ignored; closing an outer one closes the inner ones too.
    auto it = std::find(pushedBy.rbegin(), pushedBy.rend(), tag);
    if (it == pushedBy.rend())
      return;
    size_t keep = static_cast<size_t>(pushedBy.rend() - it) - 1;
    pushedBy.resize(keep);
    stack.resize(keep + 1);
  };

  size_t i = 0;
  std::wstring pending;
  while (i < m_text.size()) {
    wchar_t ch = m_text[i];
    if (ch == L'&') {
      i += DecodeEntity(m_text, i, pending);
      continue;
    }
    if (ch != L'<') {
      pending += ch;
      ++i;
      continue;
    }
    size_t close = m_text.find(L'>', i + 1);
    if (close == std::wstring::npos) {
      pending += m_text.substr(i);
      break;
    }
    std::wstring inner = m_text.substr(i + 1, close - i - 1);
    size_t space = inner.find(L' ');
    std::wstring name = inner.substr(0, space);
    std::wstring arg = space == std::wstring::npos ? L"" : inner.substr(space + 1);
    while (!arg.empty() && arg.front() == L' ')
      arg.erase(arg.begin());
    SStyle s = stack.back();
    bool known = true;
    bool isBreak = false;
    TToken special;
    if (name == L"i" && !arg.empty()) {
      special.kind = TokenKind::Image;
      special.text = FirstWord(arg);
      special.link = s.link;
    } else if (name == L"n") {
      special.kind = TokenKind::LineBreak;
      isBreak = true;
    } else if (name == L"p" || name == L"/p") {
      special.kind = TokenKind::Paragraph;
      isBreak = true;
    } else if (name == L"a") {
      s.link = static_cast<int>(m_links.size());
      m_links.push_back(arg);
    } else if (name == L"c") {
      known = ParseHexColor(FirstWord(arg), s.color);
    } else if (name == L"f") {
      known = ParseIndex(FirstWord(arg), s.font);
    } else if (name == L"u" && arg.empty()) {
      s.style |= kFontUnderline;
    } else if (name == L"b" && arg.empty()) {
      s.style |= kFontBold;
    } else if (name == L"/a" || name == L"/c" || name == L"/f" || name == L"/u" || name == L"/b") {
      known = true;
    } else {
      known = false;
    }
    if (!known) {
      pending += L'<';
      ++i;
      continue;
    }
    appendText(pending);
    pending.clear();
    if (special.kind == TokenKind::Image || isBreak) {
      m_tokens.push_back(special);
    } else if (name[0] == L'/') {
      pop(static_cast<char>(name[1]));
    } else {
      push(static_cast<char>(name[0]), s);
    }
    i = close + 1;
  }
  appendText(pending);
}

void CMarkupText::PlaceSegment(CLineBuilder& builder, const QString& all, const std::vector<int>& owner, int from,
                               int to) const {
  // Runs of one token inside the segment, and the width that must fit: trailing blanks
  // may hang past the line's end.
  struct SRun {
    int token;
    int from;
    int to;
  };
  std::vector<SRun> runs;
  for (int i = from; i < to; ++i) {
    if (runs.empty() || runs.back().token != owner[i])
      runs.push_back(SRun{owner[i], i, i + 1});
    else
      runs.back().to = i + 1;
  }
  CPaintManagerUI* manager = builder.Manager();
  int fit = 0;             // the segment's own width
  int end = builder.X();   // where the line would end with the segment on it
  for (const SRun& r : runs) {
    const TToken& token = m_tokens[r.token];
    if (token.kind == TokenKind::Text) {
      QString text = all.mid(r.from, r.to - r.from);
      while (&r == &runs.back() && !text.isEmpty() && text.back().isSpace())
        text.chop(1);
      int width = builder.FontOf(r.token).Advance(text);
      fit += width;
      end = &r == &runs.front() ? builder.XAfter(r.token, text) : end + width;
    } else if (token.kind == TokenKind::Image) {
      if (const TImageInfo* info = manager->GetImageEx(token.text)) {
        fit += info->width;
        end += info->width;
      }
    }
  }
  if (builder.Wrapping() && builder.X() > 0 && end > builder.Width())
    builder.FinishLine(false);
  bool tooWide = builder.Wrapping() && fit > builder.Width();
  for (const SRun& r : runs) {
    const TToken& token = m_tokens[r.token];
    switch (token.kind) {
      case TokenKind::Text:
        if (tooWide)
          builder.AddTextBroken(r.token, all.mid(r.from, r.to - r.from));
        else
          builder.AddText(r.token, all.mid(r.from, r.to - r.from));
        break;
      case TokenKind::Image:
        if (const TImageInfo* info = manager->GetImageEx(token.text)) {
          if (tooWide && builder.X() > 0 && builder.X() + info->width > builder.Width())
            builder.FinishLine(false);
          builder.AddImage(r.token, *info);
        }
        break;
      case TokenKind::LineBreak:
        builder.FinishLine(true);
        break;
      case TokenKind::Paragraph:
        if (!builder.Empty())
          builder.FinishLine(false);
        break;
    }
  }
}

// Every line break compares a width with the line's: what fitted is no wider than the widest
// line, what did not was wider than the width laid out at, so any width in between gives the
// same lines. A text measured wide and then shown in a box of its own size (a label, a text
// shape) is laid out once. A line cut with an ellipsis is laid out anew.
bool CMarkupText::FitsUnchanged(int width) const {
  return (m_layout->wrap || !m_layout->ellipsis) && m_layout->width > 0 && width > 0 && m_layout->size.cx <= width &&
         width <= m_layout->width;
}

SIZE CMarkupText::Layout(CPaintManagerUI* manager, int width, int defaultFont, bool wrap) {
  if (!manager)
    return SIZE{};
  if (m_layout && m_layout->manager == manager && m_layout->font == defaultFont && m_layout->wrap == wrap &&
      m_layout->ellipsis == m_bEndEllipsis && m_layout->fontCount == manager->GetFontCount() &&
      (m_layout->width == width || FitsUnchanged(width)))
    return m_layout->size;
  auto layout = std::make_unique<TLayout>();
  layout->manager = manager;
  layout->width = width;
  layout->font = defaultFont;
  layout->wrap = wrap;
  layout->ellipsis = m_bEndEllipsis;
  layout->fontCount = manager->GetFontCount();

  // Break opportunities are found over the whole text, so a word whose letters lie in two
  // styled runs (a link starting late in a line) stays whole. Pictures stand in as object
  // characters, hard breaks as line feeds.
  QString all;
  std::vector<int> owner;
  for (int t = 0; t < static_cast<int>(m_tokens.size()); ++t) {
    const TToken& token = m_tokens[t];
    QString part = token.kind == TokenKind::Text    ? QString::fromStdWString(token.text)
                   : token.kind == TokenKind::Image ? QString(QChar(0xFFFC))
                                                    : QString(QLatin1Char('\n'));
    all += part;
    owner.insert(owner.end(), static_cast<size_t>(part.size()), t);
  }

  CLineBuilder builder(*this, *layout);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, all);
  int start = 0;
  for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    PlaceSegment(builder, all, owner, start, at);
    start = at;
  }
  if (start < all.size())
    PlaceSegment(builder, all, owner, start, all.size());
  builder.FinishLine(false);
  layout->size = builder.Size();
  m_layout = std::move(layout);
  return m_layout->size;
}

void CMarkupText::Paint(CRenderContext& rc, POINT origin, DWORD textColor, DWORD linkColor, DWORD linkHoverColor,
                        int hoverLink) const {
  if (!m_layout || !m_layout->manager)
    return;
  QPainter& painter = rc.Painter();
  for (const auto& frag : m_layout->frags) {
    const TToken& token = m_tokens[frag.token];
    QRect r = frag.rect.translated(origin.x, origin.y);
    if (token.kind == TokenKind::Image) {
      rc.DrawImage(token.text, RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
      continue;
    }
    DWORD color = token.color;
    if (!color)
      color = token.link < 0 ? textColor : (token.link == hoverLink ? linkHoverColor : linkColor);
    painter.setPen(QColor::fromRgba(color));
    QPointF at(r.left(), origin.y + frag.baseline - frag.shapeAscent);
    for (const QGlyphRun& run : frag.runs)
      painter.drawGlyphRun(at, run);
  }
}

std::vector<std::wstring> CMarkupText::GetLineTexts() const {
  std::vector<std::wstring> lines;
  if (!m_layout)
    return lines;
  int baseline = -1;
  for (const auto& frag : m_layout->frags) {
    if (lines.empty() || frag.baseline != baseline)
      lines.emplace_back();
    baseline = frag.baseline;
    lines.back() += frag.text.toStdWString();
  }
  return lines;
}

int CMarkupText::HitTestLink(POINT pt) const {
  if (!m_layout)
    return -1;
  for (const auto& frag : m_layout->frags) {
    int link = m_tokens[frag.token].link;
    if (link >= 0 && frag.rect.contains(static_cast<int>(pt.x), static_cast<int>(pt.y)))
      return link;
  }
  return -1;
}

SIZE CMarkupText::Measure(CPaintManagerUI* manager, const std::wstring& markup, int width, int defaultFont) {
  CMarkupText text;
  text.SetText(markup);
  return text.Layout(manager, width, defaultFont, true);
}
