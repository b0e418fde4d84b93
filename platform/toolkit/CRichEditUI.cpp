#include "CRichEditUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "detail/PaintManagerImpl.h"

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
  m_nCaret = 0;
  for (wchar_t ch : text) {
    if (!Room())
      break;
    // Line ends may come as "\r\n"; only the line feed is kept.
    if (ch < 0x20 && ch != L'\n')
      continue;
    m_content.push_back(TChar{ch, L""});
  }
  m_nCaret = GetCharCount();
  m_sText = GetText();
  Invalidate();
}

void CRichEditUI::Clear() { SetText(L""); }

bool CRichEditUI::InsertPicture(const std::wstring& file) {
  if (!Room() || file.empty() || !m_pManager || !m_pManager->GetImageEx(file))
    return false;
  m_content.insert(m_content.begin() + m_nCaret, TChar{0, file});
  ++m_nCaret;
  Changed();
  return true;
}

bool CRichEditUI::InsertText(const std::wstring& text) {
  bool any = false;
  for (wchar_t ch : text) {
    if (!Room())
      break;
    if (ch < 0x20 && ch != L'\n')
      continue;
    m_content.insert(m_content.begin() + m_nCaret, TChar{ch, L""});
    ++m_nCaret;
    any = true;
  }
  if (any)
    Changed();
  return any;
}

void CRichEditUI::Changed() {
  m_sText = GetText();
  Invalidate();
  SendNotify(L"textchanged");
}

void CRichEditUI::SetCaret(int position) {
  m_nCaret = std::clamp(position, 0, GetCharCount());
  Invalidate();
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

void CRichEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_CHAR:
      if (!m_bReadOnly && event.chKey >= 0x20)
        InsertText(std::wstring(1, event.chKey));
      return;
    case UIEVENT_KEYDOWN:
      if (event.wParam == VK_RETURN) {
        if (m_bWantReturn && !m_bReadOnly)
          InsertText(L"\n");
        else
          SendNotify(L"return");
      } else if (event.wParam == VK_BACK && !m_bReadOnly && m_nCaret > 0) {
        m_content.erase(m_content.begin() + --m_nCaret);
        Changed();
      } else if (event.wParam == VK_DELETE && !m_bReadOnly && m_nCaret < GetCharCount()) {
        m_content.erase(m_content.begin() + m_nCaret);
        Changed();
      } else if (event.wParam == VK_LEFT) {
        SetCaret(m_nCaret - 1);
      } else if (event.wParam == VK_RIGHT) {
        SetCaret(m_nCaret + 1);
      } else if (event.wParam == VK_HOME) {
        SetCaret(0);
      } else if (event.wParam == VK_END) {
        SetCaret(GetCharCount());
      } else if (event.wParam == 'V' && (event.wKeyState & MK_CONTROL) && !m_bReadOnly) {
        InsertText(QGuiApplication::clipboard()->text().toStdWString());
      }
      return;
    case UIEVENT_BUTTONDOWN:
      SetCaret(GetCharCount());
      return;
    case UIEVENT_BUTTONUP:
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
  const TPlaced& caret = placed[static_cast<size_t>(m_nCaret)];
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
