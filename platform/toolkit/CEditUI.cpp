#include "CEditUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CWindowWnd.h"
#include "detail/PaintManagerImpl.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

CEditUI::CEditUI() {
  // An input box is visible on its own; skins override these.
  m_dwBkColor = 0xFFFFFFFF;
  m_dwBorderColor = 0xFFA0A0A0;
  m_nBorderSize = 1;
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
  m_rcTextPadding = RECT{4, 2, 4, 2};
}

void CEditUI::SetText(const std::wstring& text) {
  std::wstring limited = m_nMaxChar > 0 && static_cast<int>(text.size()) > m_nMaxChar ? text.substr(0, m_nMaxChar) : text;
  if (limited == m_sText)
    return;
  CLabelUI::SetText(limited);
  m_nCaret = static_cast<int>(m_sText.size());
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPasswordMode = password;
  Invalidate();
}

void CEditUI::SetCaret(int position) {
  m_nCaret = std::clamp(position, 0, static_cast<int>(m_sText.size()));
  Invalidate();
}

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"password")
    m_bPasswordMode = ToBool(value);
  else if (name == L"readonly")
    m_bReadOnly = ToBool(value);
  else if (name == L"maxchar")
    SetMaxChar(static_cast<int>(ToInt(value)));
  else if (name == L"normalimage")
    m_normalImage = ToImageSpec(value);
  else if (name == L"hotimage")
    m_hotImage = ToImageSpec(value);
  else if (name == L"focusedimage")
    m_focusedImage = ToImageSpec(value);
  else if (name == L"disabledimage")
    m_disabledImage = ToImageSpec(value);
  else
    CLabelUI::SetAttribute(name, value);
}

std::wstring CEditUI::DisplayText() const {
  return m_bPasswordMode ? std::wstring(m_sText.size(), L'*') : m_sText;
}

bool CEditUI::InsertText(const std::wstring& text) {
  std::wstring accepted;
  for (wchar_t ch : text)
    if (ch >= 0x20 && ch != 0x7F)
      accepted += ch;
  if (m_nMaxChar > 0) {
    int room = m_nMaxChar - static_cast<int>(m_sText.size());
    if (room <= 0)
      return false;
    accepted.resize(std::min<size_t>(accepted.size(), static_cast<size_t>(room)));
  }
  if (accepted.empty())
    return false;
  m_sText.insert(static_cast<size_t>(m_nCaret), accepted);
  m_nCaret += static_cast<int>(accepted.size());
  Invalidate();
  return true;
}

int CEditUI::CaretFromPoint(POINT pt) {
  if (!m_pManager)
    return static_cast<int>(m_sText.size());
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  QString text = QString::fromStdWString(DisplayText());
  long x = pt.x - m_rcItem.left - m_rcTextPadding.left;
  for (int i = 1; i <= text.size(); ++i) {
    int left = f.metrics.horizontalAdvance(text.left(i - 1));
    int right = f.metrics.horizontalAdvance(text.left(i));
    if (x < (left + right) / 2)
      return i - 1;
  }
  return text.size();
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_CHAR:
      if (m_bReadOnly || event.chKey < 0x20)
        return;
      if (InsertText(std::wstring(1, event.chKey)))
        SendNotify(L"textchanged");
      return;
    case UIEVENT_KEYDOWN:
      switch (event.wParam) {
        case VK_RETURN:
          SendNotify(L"return");
          return;
        case VK_BACK:
          if (m_bReadOnly || m_nCaret == 0)
            return;
          m_sText.erase(static_cast<size_t>(--m_nCaret), 1);
          Invalidate();
          SendNotify(L"textchanged");
          return;
        case VK_DELETE:
          if (m_bReadOnly || m_nCaret >= static_cast<int>(m_sText.size()))
            return;
          m_sText.erase(static_cast<size_t>(m_nCaret), 1);
          Invalidate();
          SendNotify(L"textchanged");
          return;
        case VK_LEFT:
          SetCaret(m_nCaret - 1);
          return;
        case VK_RIGHT:
          SetCaret(m_nCaret + 1);
          return;
        case VK_HOME:
          SetCaret(0);
          return;
        case VK_END:
          SetCaret(static_cast<int>(m_sText.size()));
          return;
        case 'V':
          if ((event.wKeyState & MK_CONTROL) && !m_bReadOnly) {
            QString pasted = QGuiApplication::clipboard()->text();
            if (InsertText(pasted.simplified().toStdWString()))
              SendNotify(L"textchanged");
          }
          return;
        default:
          return;
      }
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      SetCaret(CaretFromPoint(event.ptMouse));
      return;
    case UIEVENT_BUTTONUP:
      return;
    case UIEVENT_SETCURSOR:
      if (m_pManager)
        m_pManager->SetCursor(static_cast<int>(CWindowWnd::Cursor::IBeam));
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      m_bHot = event.Type == UIEVENT_MOUSEENTER;
      Invalidate();
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CEditUI::PaintStatusImage(CRenderContext& rc) {
  const TImageSpec* image = &m_normalImage;
  if (!IsEnabled() && !m_disabledImage.Empty())
    image = &m_disabledImage;
  else if (IsFocused() && !m_focusedImage.Empty())
    image = &m_focusedImage;
  else if (m_bHot && !m_hotImage.Empty())
    image = &m_hotImage;
  if (!image->Empty())
    DrawImage(rc, *image);
}

void CEditUI::PaintText(CRenderContext& rc) {
  RECT box{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
           m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  std::wstring shown = DisplayText();
  rc.PushClip(box);
  rc.DrawText(shown, box, CurrentTextColor(), m_iFont, m_uTextStyle & ~DT_END_ELLIPSIS);
  if (IsFocused() && m_pManager) {
    const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
    int x = static_cast<int>(box.left) + f.metrics.horizontalAdvance(QString::fromStdWString(shown.substr(0, m_nCaret)));
    int top = static_cast<int>((box.top + box.bottom - f.metrics.height()) / 2);
    rc.FillRect(RECT{x, top, x + 1, top + f.metrics.height()}, CurrentTextColor());
  }
  rc.PopClip();
}
