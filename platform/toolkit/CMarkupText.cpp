#include "CMarkupText.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "UIAttr.h"
#include "detail/PaintManagerImpl.h"

#include <QPainter>
#include <QStaticText>

#include <algorithm>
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
    // Shaped once, drawn many times: repaints skip the text shaping.
    QStaticText shaped;
  };
  CPaintManagerUI* manager = nullptr;
  int width = 0;
  int font = -1;
  bool wrap = true;
  int fontCount = -1;
  SIZE size;
  std::vector<TFrag> frags;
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

SIZE CMarkupText::Layout(CPaintManagerUI* manager, int width, int defaultFont, bool wrap) {
  if (!manager)
    return SIZE{};
  if (m_layout && m_layout->manager == manager && m_layout->width == width && m_layout->font == defaultFont &&
      m_layout->wrap == wrap && m_layout->fontCount == manager->GetFontCount())
    return m_layout->size;
  auto layout = std::make_unique<TLayout>();
  layout->manager = manager;
  layout->width = width;
  layout->font = defaultFont;
  layout->wrap = wrap;
  layout->fontCount = manager->GetFontCount();
  auto& impl = manager->GetImpl();
  bool wrapping = wrap && width > 0;

  struct SPending {
    TLayout::TFrag frag;
    int ascent;
    int descent;
  };
  std::vector<SPending> line;
  int x = 0;
  int y = 0;
  int maxWidth = 0;
  const TQtFont& baseFont = impl.Font(*manager, defaultFont, 0);

  auto finishLine = [&](bool emptyLineCounts) {
    if (line.empty()) {
      if (emptyLineCounts)
        y += baseFont.metrics.height();
      x = 0;
      return;
    }
    int ascent = 0;
    int descent = 0;
    for (const auto& p : line) {
      ascent = std::max(ascent, p.ascent);
      descent = std::max(descent, p.descent);
    }
    for (auto& p : line) {
      p.frag.baseline = y + ascent;
      p.frag.rect.moveTop(y + ascent - p.ascent);
      layout->frags.push_back(std::move(p.frag));
    }
    maxWidth = std::max(maxWidth, x);
    y += ascent + descent;
    line.clear();
    x = 0;
  };

  for (int t = 0; t < static_cast<int>(m_tokens.size()); ++t) {
    const TToken& token = m_tokens[t];
    switch (token.kind) {
      case TokenKind::LineBreak:
        finishLine(true);
        break;
      case TokenKind::Paragraph:
        if (!line.empty())
          finishLine(false);
        break;
      case TokenKind::Image: {
        const TImageInfo* info = manager->GetImageEx(token.text);
        if (!info)
          break;
        if (wrapping && x > 0 && x + info->width > width)
          finishLine(false);
        line.push_back(
            SPending{TLayout::TFrag{t, QString(), QRect(x, 0, info->width, info->height), 0, QStaticText()}, info->height, 0});
        x += info->width;
        break;
      }
      case TokenKind::Text: {
        const TQtFont& f = impl.Font(*manager, token.font >= 0 ? token.font : defaultFont, token.style);
        QString rest = QString::fromStdWString(token.text);
        while (!rest.isEmpty()) {
          int advance = f.metrics.horizontalAdvance(rest);
          int room = width - x;
          int take = rest.size();
          if (wrapping && advance > room) {
            // Longest prefix that fits; then prefer ending it after a blank.
            int lo = 0;
            int hi = rest.size();
            while (lo < hi) {
              int mid = (lo + hi + 1) / 2;
              if (f.metrics.horizontalAdvance(rest.left(mid)) <= room)
                lo = mid;
              else
                hi = mid - 1;
            }
            take = lo;
            int blank = rest.lastIndexOf(QLatin1Char(' '), take - 1);
            if (take > 0 && take < rest.size() && blank > 0)
              take = blank + 1;
            if (take == 0) {
              if (x > 0) {
                finishLine(false);
                continue;
              }
              take = 1;
            }
            advance = f.metrics.horizontalAdvance(rest.left(take));
          }
          TLayout::TFrag frag{t, rest.left(take), QRect(x, 0, advance, f.metrics.height()), 0, QStaticText()};
          frag.shaped.setText(frag.text);
          frag.shaped.setTextFormat(Qt::PlainText);
          frag.shaped.setPerformanceHint(QStaticText::AggressiveCaching);
          line.push_back(SPending{std::move(frag), f.metrics.ascent(), f.metrics.descent()});
          x += advance;
          rest = rest.mid(take);
          if (!rest.isEmpty())
            finishLine(false);
        }
        break;
      }
    }
  }
  finishLine(false);
  layout->size = SIZE{maxWidth, y};
  m_layout = std::move(layout);
  return m_layout->size;
}

void CMarkupText::Paint(CRenderContext& rc, POINT origin, DWORD textColor, DWORD linkColor, DWORD linkHoverColor,
                        int hoverLink) const {
  if (!m_layout || !m_layout->manager)
    return;
  QPainter& painter = rc.Painter();
  auto& impl = m_layout->manager->GetImpl();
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
    const TQtFont& f = impl.Font(*m_layout->manager, token.font >= 0 ? token.font : m_layout->font, token.style);
    painter.setFont(f.font);
    painter.setPen(QColor::fromRgba(color));
    painter.drawStaticText(QPoint(r.left(), r.top()), frag.shaped);
  }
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
