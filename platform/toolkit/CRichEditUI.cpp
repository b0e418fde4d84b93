#include "CRichEditUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "detail/PaintManagerImpl.h"
#include "detail/WordAt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

CRichEditUI::CRichEditUI() {
  // An input box is visible on its own; skins override these.
  m_dwBkColor = 0xFFFFFFFF;
  m_dwBorderColor = 0xFFA0A0A0;
  m_nBorderSize = 1;
  m_uTextStyle = DT_WORDBREAK;
  m_rcTextPadding = RECT{4, 2, 4, 2};
}

std::wstring CRichEditUI::GetText() const {
  std::wstring text;
  for (const TChar& c : m_content)
    if (c.ch)
      text += c.ch;
  return text;
}

void CRichEditUI::SetText(const std::wstring& text) {
  m_content.clear();
  for (wchar_t ch : text) {
    if (!Room())
      break;
    // Line ends may come as "\r\n"; only the line feed is kept.
    if (ch < 0x20 && ch != L'\n')
      continue;
    m_content.push_back(TChar{ch, L""});
  }
  m_sel.Move(GetCharCount(), false, GetCharCount());
  m_sText = GetText();
  Invalidate();
}

void CRichEditUI::Clear() { SetText(L""); }

bool CRichEditUI::InsertPicture(const std::wstring& file) {
  if (file.empty() || !m_pManager || !m_pManager->GetImageEx(file))
    return false;
  bool erased = EraseSelection();
  if (!Room()) {
    if (erased)
      Changed();
    return false;
  }
  m_content.insert(m_content.begin() + m_sel.Caret(), TChar{0, file});
  MoveCaret(m_sel.Caret() + 1, false);
  Changed();
  return true;
}

bool CRichEditUI::InsertText(const std::wstring& text) {
  auto accepted = [](wchar_t ch) { return ch >= 0x20 || ch == L'\n'; };
  if (std::none_of(text.begin(), text.end(), accepted))
    return false;
  bool any = EraseSelection();
  for (wchar_t ch : text) {
    if (!Room())
      break;
    if (!accepted(ch))
      continue;
    m_content.insert(m_content.begin() + m_sel.Caret(), TChar{ch, L""});
    m_sel.Move(m_sel.Caret() + 1, false, GetCharCount());
    any = true;
  }
  if (any)
    Changed();
  return any;
}

bool CRichEditUI::EraseSelection() {
  int start = 0;
  int end = 0;
  GetSel(start, end);
  if (start == end)
    return false;
  m_content.erase(m_content.begin() + start, m_content.begin() + end);
  MoveCaret(start, false);
  return true;
}

void CRichEditUI::Changed() {
  m_sText = GetText();
  Invalidate();
  SendNotify(L"textchanged");
}

void CRichEditUI::SetCaret(int position) { MoveCaret(position, false); }

void CRichEditUI::MoveCaret(int position, bool extend) {
  m_sel.Move(position, extend, GetCharCount());
  Invalidate();
}

void CRichEditUI::SetSel(int start, int end) {
  m_sel.Set(start, end, GetCharCount());
  Invalidate();
}

std::wstring CRichEditUI::GetSelText() const {
  int start = 0;
  int end = 0;
  GetSel(start, end);
  std::wstring text;
  for (int i = start; i < end; ++i)
    if (m_content[static_cast<size_t>(i)].ch)
      text += m_content[static_cast<size_t>(i)].ch;
  return text;
}

bool CRichEditUI::CopySelection() const {
  std::wstring selected = GetSelText();
  if (selected.empty())
    return false;
  QGuiApplication::clipboard()->setText(QString::fromStdWString(selected));
  return true;
}

std::wstring CRichEditUI::Flat() const {
  std::wstring flat;
  for (const TChar& c : m_content)
    flat += c.ch ? c.ch : wchar_t{0xFFFC};
  return flat;
}

void CRichEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"readonly")
    m_bReadOnly = ToBool(value);
  else if (name == L"maxchar")
    SetMaxChar(static_cast<int>(ToInt(value)));
  else if (name == L"wantreturn")
    m_bWantReturn = ToBool(value);
  else if (name == L"text")
    SetText(value);
  else if (name == L"selectedbkcolor")
    m_dwSelectedBkColor = ToColor(value);
  else
    CLabelUI::SetAttribute(name, value);
}

std::vector<CRichEditUI::TPlaced> CRichEditUI::Place() {
  std::vector<TPlaced> placed;
  if (!m_pManager)
    return placed;
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  int width = static_cast<int>(GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right);
  int lineHeight = f.metrics.height();
  int x = 0;
  int y = 0;
  size_t lineStart = 0;
  auto endLine = [&](size_t upTo) {
    int h = lineHeight;
    for (size_t i = lineStart; i < upTo; ++i)
      h = std::max(h, placed[i].h);
    for (size_t i = lineStart; i < upTo; ++i)
      placed[i].y = y + h - placed[i].h;
    y += h;
    x = 0;
    lineStart = upTo;
  };
  for (const TChar& c : m_content) {
    int w = 0;
    int h = lineHeight;
    if (c.ch == L'\n') {
      placed.push_back(TPlaced{x, 0, 0, lineHeight});
      endLine(placed.size());
      continue;
    }
    if (c.ch) {
      w = f.metrics.horizontalAdvance(QString::fromStdWString(std::wstring(1, c.ch)));
    } else if (const TImageInfo* info = m_pManager->GetImageEx(c.picture)) {
      w = info->width;
      h = info->height;
    }
    if (x > 0 && width > 0 && x + w > width)
      endLine(placed.size());
    placed.push_back(TPlaced{x, 0, w, h});
    x += w;
  }
  placed.push_back(TPlaced{x, 0, 0, lineHeight});
  endLine(placed.size());
  return placed;
}

int CRichEditUI::CaretFromPoint(POINT pt) {
  std::vector<TPlaced> placed = Place();
  if (placed.empty())
    return GetCharCount();
  int x = static_cast<int>(pt.x - m_rcItem.left - m_rcTextPadding.left);
  int y = static_cast<int>(pt.y - m_rcItem.top - m_rcTextPadding.top) + m_nScrollY;
  // Characters of one line share their bottom edge; the line is the first whose bottom lies
  // below the point, or the last.
  int lineBottom = placed.back().y + placed.back().h;
  for (const TPlaced& p : placed)
    if (p.y + p.h > y) {
      lineBottom = p.y + p.h;
      break;
    }
  int last = -1;
  for (size_t i = 0; i < placed.size(); ++i) {
    const TPlaced& p = placed[i];
    if (p.y + p.h != lineBottom)
      continue;
    if (x < p.x + p.w / 2)
      return static_cast<int>(i);
    last = static_cast<int>(i);
  }
  // Past a line's end: before its line feed, or after its last character when it wraps.
  bool wraps = last < GetCharCount() && m_content[static_cast<size_t>(last)].ch != L'\n';
  return wraps ? last + 1 : last;
}

bool CRichEditUI::OnControlKey(WPARAM key) {
  switch (key) {
    case 'A':
      SelectAll();
      return true;
    case 'C':
      CopySelection();
      return true;
    case 'X':
      if (!m_bReadOnly && CopySelection() && EraseSelection())
        Changed();
      return true;
    case 'V':
      if (!m_bReadOnly)
        InsertText(QGuiApplication::clipboard()->text().toStdWString());
      return true;
    default:
      return false;
  }
}

void CRichEditUI::OnKeyDown(TEventUI& event) {
  if ((event.wKeyState & MK_CONTROL) && OnControlKey(event.wParam))
    return;
  if (m_sel.OnNavigationKey(event.wParam, (event.wKeyState & MK_SHIFT) != 0, GetCharCount())) {
    Invalidate();
    return;
  }
  switch (event.wParam) {
    case VK_RETURN:
      if (m_bWantReturn && !m_bReadOnly)
        InsertText(L"\n");
      else
        SendNotify(L"return");
      return;
    case VK_BACK:
    case VK_DELETE:
      if (m_bReadOnly)
        return;
      if (m_sel.Empty())
        MoveCaret(m_sel.Caret() + (event.wParam == VK_BACK ? -1 : 1), true);
      if (EraseSelection())
        Changed();
      return;
    default:
      return;
  }
}

void CRichEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_CHAR:
      if (!m_bReadOnly && event.chKey >= 0x20)
        InsertText(std::wstring(1, event.chKey));
      return;
    case UIEVENT_KEYDOWN:
      OnKeyDown(event);
      return;
    case UIEVENT_BUTTONDOWN:
      MoveCaret(CaretFromPoint(event.ptMouse), (event.wKeyState & MK_SHIFT) != 0);
      m_bDragging = true;
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bDragging)
        MoveCaret(CaretFromPoint(event.ptMouse), true);
      return;
    case UIEVENT_DBLCLICK: {
      auto [start, end] = WordAt(Flat(), CaretFromPoint(event.ptMouse));
      SetSel(start, end);
      return;
    }
    case UIEVENT_BUTTONUP:
      m_bDragging = false;
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CRichEditUI::PaintText(CRenderContext& rc) {
  if (!m_pManager)
    return;
  RECT box{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
           m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  std::vector<TPlaced> placed = Place();
  // Keep the caret's line in view.
  const TPlaced& caret = placed[static_cast<size_t>(m_sel.Caret())];
  long room = box.bottom - box.top;
  if (caret.y + caret.h - m_nScrollY > room)
    m_nScrollY = static_cast<int>(caret.y + caret.h - room);
  if (caret.y < m_nScrollY)
    m_nScrollY = caret.y;
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  QPainter& painter = rc.Painter();
  rc.PushClip(box);
  painter.setFont(f.font);
  painter.setPen(QColor::fromRgba(CurrentTextColor()));
  int selStart = 0;
  int selEnd = 0;
  GetSel(selStart, selEnd);
  for (int i = selStart; i < selEnd; ++i) {
    const TPlaced& p = placed[static_cast<size_t>(i)];
    long x = box.left + p.x;
    long y = box.top + p.y - m_nScrollY;
    rc.FillRect(RECT{x, y, x + p.w, y + p.h}, m_dwSelectedBkColor);
  }
  for (size_t i = 0; i < m_content.size(); ++i) {
    const TPlaced& p = placed[i];
    int x = static_cast<int>(box.left) + p.x;
    int y = static_cast<int>(box.top) + p.y - m_nScrollY;
    if (m_content[i].ch == 0)
      rc.DrawImage(m_content[i].picture, RECT{x, y, x + p.w, y + p.h});
    else if (m_content[i].ch != L'\n')
      painter.drawText(QPoint(x, y + f.metrics.ascent()), QString::fromStdWString(std::wstring(1, m_content[i].ch)));
  }
  if (IsFocused()) {
    int x = static_cast<int>(box.left) + caret.x;
    int y = static_cast<int>(box.top) + caret.y - m_nScrollY;
    rc.FillRect(RECT{x, y, x + 1, y + caret.h}, CurrentTextColor());
  }
  rc.PopClip();
}
