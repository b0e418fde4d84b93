/*
 * Keeps a line of text with a caret and selection, and draws it scrolled so that the caret stays
 * in view. Keys, characters and mouse events enter through DoEvent and end in InsertText,
 * DeleteSelection or a caret move; the first two change m_sText without notifying, and the event
 * handlers send "textchanged" when they return true. Caret and selection are indexes into m_sText,
 * while painting works on ShownText, which adds stars and the preedit. The scroll offset is
 * brought up to date by CaretRect, so that must run before anything is placed by it.
 */
#include "CEditUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CWindowWnd.h"
#include "detail/PaintManagerImpl.h"
#include "detail/WordAt.h"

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

// Cuts the text to the limit in force. Setting the text already shown returns early and leaves
// caret and selection where they are; a real change puts the caret at the end and drops the
// selection.
void CEditUI::SetText(const std::wstring& text) {
  std::wstring limited = m_nMaxChar > 0 && static_cast<int>(text.size()) > m_nMaxChar ? text.substr(0, m_nMaxChar) : text;
  if (limited == m_sText)
    return;
  CLabelUI::SetText(limited);
  MoveCaret(static_cast<int>(m_sText.size()), false);
}

// A negative limit counts as 0, which means none.
void CEditUI::SetMaxChar(int maxChar) {
  m_nMaxChar = maxChar < 0 ? 0 : maxChar;
  if (m_nMaxChar > 0 && static_cast<int>(m_sText.size()) > m_nMaxChar)
    SetText(m_sText.substr(0, static_cast<size_t>(m_nMaxChar)));
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPasswordMode = password;
  Invalidate();
}

void CEditUI::SetCaret(int position) { MoveCaret(position, false); }

void CEditUI::MoveCaret(int position, bool extend) {
  m_sel.Move(position, extend, static_cast<int>(m_sText.size()));
  CaretMoved();
}

void CEditUI::SetSel(int start, int end) {
  m_sel.Set(start, end, static_cast<int>(m_sText.size()));
  CaretMoved();
}

void CEditUI::CaretMoved() {
  Invalidate();
  if (m_pManager)
    m_pManager->UpdateInputMethod(this);
}

// A read-only box discards the composition. With no composition left the caret is shown whatever
// the caller passed, so it cannot stay hidden after composing ends.
void CEditUI::SetPreedit(const std::wstring& text, int cursor, bool caretShown) {
  m_sPreedit = m_bReadOnly ? std::wstring() : text;
  m_nPreeditCursor = std::clamp(cursor, 0, static_cast<int>(m_sPreedit.size()));
  m_bPreeditCaret = caretShown || m_sPreedit.empty();
  Invalidate();
  if (m_pManager)
    m_pManager->UpdateInputMethod(this);
}

TInputMethodState CEditUI::GetInputMethodState() {
  TInputMethodState state;
  state.enabled = IsEnabled() && !m_bReadOnly;
  state.hidden = m_bPasswordMode;
  // Not a plain read: CaretRect may change the scroll offset.
  state.cursor = CaretRect();
  // For a password the text and positions stay at their defaults, so the input method is not given
  // what was typed.
  if (!m_bPasswordMode) {
    state.text = m_sText;
    state.cursorPos = m_sel.Caret();
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The anchor is whichever end the caret is not on: for a selection of 2 to 5 with the caret at
    // 2 it is 5, with the caret at 5 it is 2.
    state.anchorPos = start == m_sel.Caret() ? end : start;
  }
  return state;
}

std::wstring CEditUI::GetSelText() const {
  int start = 0;
  int end = 0;
  GetSel(start, end);
  return m_sText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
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
  else if (name == L"selectedbkcolor")
    m_dwSelectedBkColor = ToColor(value);
  else if (name == L"prompttext")
    SetPromptText(value);
  else if (name == L"prompttextcolor")
    SetPromptTextColor(ToColor(value));
  else
    CLabelUI::SetAttribute(name, value);
}

void CEditUI::SetPromptText(const std::wstring& text) {
  m_sPromptText = text;
  Invalidate();
}

void CEditUI::SetPromptTextColor(DWORD argb) {
  m_dwPromptTextColor = argb;
  Invalidate();
}

std::wstring CEditUI::DisplayText() const {
  return m_bPasswordMode ? std::wstring(m_sText.size(), L'*') : m_sText;
}

bool CEditUI::InsertText(const std::wstring& text) {
  std::wstring accepted;
  // Control characters are dropped, so no line break or tab gets into the single line.
  for (wchar_t ch : text)
    if (ch >= 0x20 && ch != 0x7F)
      accepted += ch;
  int start = 0;
  int end = 0;
  GetSel(start, end);
  if (m_nMaxChar > 0) {
    // Selected characters are about to go, so they count as free space: limit 10, length 9 and 3
    // selected leave room for 4, and a paste of 6 keeps its first 4. The max with 0 keeps a
    // negative room from becoming a huge size.
    int room = m_nMaxChar - static_cast<int>(m_sText.size()) + (end - start);
    accepted.resize(std::min<size_t>(accepted.size(), static_cast<size_t>(std::max(room, 0))));
  }
  // Tested before the deletion, so input that yields nothing does not cost the user the selection.
  if (accepted.empty())
    return false;
  // Leaves the caret at the start of the removed range, which is where the new text goes.
  DeleteSelection();
  m_sText.insert(static_cast<size_t>(m_sel.Caret()), accepted);
  MoveCaret(m_sel.Caret() + static_cast<int>(accepted.size()), false);
  return true;
}

bool CEditUI::DeleteSelection() {
  int start = 0;
  int end = 0;
  GetSel(start, end);
  if (start == end)
    return false;
  m_sText.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  MoveCaret(start, false);
  return true;
}

// False for a password as well as for an empty selection; cutting relies on this to delete nothing
// it has not copied.
bool CEditUI::CopySelection() const {
  std::wstring selected = GetSelText();
  if (m_bPasswordMode || selected.empty())
    return false;
  QGuiApplication::clipboard()->setText(QString::fromStdWString(selected));
  return true;
}

// Picks the gap between characters nearest to the point. With characters 10 pixels wide, x = 14
// lies past the middle of the first (5) but before that of the second (15), so the caret goes to
// 1. Beyond the last middle, or without a manager to supply a font, it is the end.
int CEditUI::CaretFromPoint(POINT pt) {
  if (!m_pManager)
    return static_cast<int>(m_sText.size());
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  QString text = QString::fromStdWString(DisplayText());
  long x = pt.x - m_rcItem.left - m_rcTextPadding.left + m_nScrollX;
  for (int i = 1; i <= text.size(); ++i) {
    int left = f.metrics.horizontalAdvance(text.left(i - 1));
    int right = f.metrics.horizontalAdvance(text.left(i));
    if (x < (left + right) / 2)
      return i - 1;
  }
  return text.size();
}

bool CEditUI::OnControlKey(WPARAM key) {
  switch (key) {
    case 'A':
      SelectAll();
      return true;
    case 'C':
      CopySelection();
      return true;
    case 'X':
      if (!m_bReadOnly && CopySelection() && DeleteSelection())
        SendNotify(L"textchanged");
      return true;
    case 'V':
      // simplified() trims the ends and turns each run of white space into one space, so pasted
      // lines are joined by spaces instead of running together when InsertText drops the breaks.
      if (!m_bReadOnly && InsertText(QGuiApplication::clipboard()->text().simplified().toStdWString()))
        SendNotify(L"textchanged");
      return true;
    default:
      return false;
  }
}

void CEditUI::OnKeyDown(TEventUI& event) {
  if ((event.wKeyState & MK_CONTROL) && OnControlKey(event.wParam))
    return;
  // The key changes m_sel directly, not through MoveCaret, so the repaint and input method update
  // have to be asked for here.
  if (m_sel.OnNavigationKey(event.wParam, (event.wKeyState & MK_SHIFT) != 0, static_cast<int>(m_sText.size()))) {
    CaretMoved();
    return;
  }
  switch (event.wParam) {
    case VK_RETURN:
      SendNotify(L"return");
      return;
    case VK_BACK:
    case VK_DELETE:
      if (m_bReadOnly)
        return;
      // With nothing selected, the selection is first stretched over one neighbouring character,
      // so both keys share DeleteSelection. If the caret had nowhere to go, the selection stays
      // empty and no notification is sent.
      if (m_sel.Empty())
        MoveCaret(m_sel.Caret() + (event.wParam == VK_BACK ? -1 : 1), true);
      if (DeleteSelection())
        SendNotify(L"textchanged");
      return;
    default:
      return;
  }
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
      // A password's words would tell its shape, so the whole of it is taken.
      auto [start, end] = m_bPasswordMode ? std::pair<int, int>{0, static_cast<int>(m_sText.size())}
                                          : WordAt(m_sText, CaretFromPoint(event.ptMouse));
      SetSel(start, end);
      return;
    }
    case UIEVENT_BUTTONUP:
      m_bDragging = false;
      return;
    case UIEVENT_KILLFOCUS:
      // A composition does not follow the focus elsewhere.
      m_sPreedit.clear();
      // m_nPreeditCursor may keep its old value, as ShownText reads it only while there is a
      // preedit.
      m_bPreeditCaret = true;
      Invalidate();
      CLabelUI::DoEvent(event);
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

// Disabled comes before focused, focused before hot. A state without an image of its own falls
// through to the next test: a focused box under the mouse with no focused image shows the hot one.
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

// Needs m_pManager; CaretRect and PaintText check it before they get here.
int CEditUI::TextX(const std::wstring& shown, int index) const {
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  return f.metrics.horizontalAdvance(QString::fromStdWString(shown.substr(0, static_cast<size_t>(index))));
}

// Scrolls no further than needed. In a box 101 wide, room is 100, and a caret at 130 moves the
// offset from 0 to 30. If deleting then leaves 110 pixels of text with the caret at its end, the
// caret is still in view, but the last clamp brings the offset back to 10.
void CEditUI::KeepCaretVisible(const std::wstring& shown, int caret, long boxWidth) {
  // The caret's own pixel column must stay inside the box too.
  int room = static_cast<int>(std::max(0L, boxWidth - 1));
  int caretX = TextX(shown, caret);
  if (caretX - m_nScrollX > room)
    m_nScrollX = caretX - room;
  if (caretX < m_nScrollX)
    m_nScrollX = caretX;
  // Text hidden at the start never leaves empty room after the end.
  m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, TextX(shown, static_cast<int>(shown.size())) - room));
}

RECT CEditUI::TextBox() const {
  return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
              m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

// With text "abcd", caret 2 and preedit "xy" with its cursor at 1, the result is "abxycd" and
// caret 3. A password's preedit is starred too.
std::wstring CEditUI::ShownText(int& caret) const {
  std::wstring shown = DisplayText();
  caret = m_sel.Caret();
  if (!m_sPreedit.empty()) {
    shown.insert(static_cast<size_t>(caret), m_bPasswordMode ? std::wstring(m_sPreedit.size(), L'*') : m_sPreedit);
    caret += m_nPreeditCursor;
  }
  return shown;
}

RECT CEditUI::CaretRect() {
  if (!m_pManager)
    return RECT{};
  RECT box = TextBox();
  int caret = 0;
  std::wstring shown = ShownText(caret);
  KeepCaretVisible(shown, caret, box.right - box.left);
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  // Centres one line height in the box, in keeping with DT_VCENTER: top 2, bottom 22 and height 16
  // give 4.
  long top = (box.top + box.bottom - f.metrics.height()) / 2;
  long x = box.left - m_nScrollX + TextX(shown, caret);
  return RECT{x, top, x + 1, top + f.metrics.height()};
}

void CEditUI::PaintText(CRenderContext& rc) {
  if (!m_pManager)
    return;
  RECT box = TextBox();
  // Comes first because it settles m_nScrollX, which the shift below uses.
  RECT caretRect = CaretRect();
  int caret = 0;
  std::wstring shown = ShownText(caret);
  // Set before the box is shifted and widened, so drawing stays inside the visible part. PopClip
  // at the end must match it.
  rc.PushClip(box);
  // Everything below is drawn in text coordinates shifted by the scroll offset.
  box.left -= m_nScrollX;
  // Widened to hold the whole text, so that the layout does not cut it at the visible edge.
  box.right = std::max(box.right, box.left + TextX(shown, static_cast<int>(shown.size())) + 1);
  long top = caretRect.top;
  long bottom = caretRect.bottom;
  int start = 0;
  int end = 0;
  GetSel(start, end);
  // Selection indexes do not allow for the inserted preedit, so no highlight is drawn while
  // composing.
  if (start != end && m_sPreedit.empty())
    rc.FillRect(RECT{box.left + TextX(shown, start), top, box.left + TextX(shown, end), bottom}, m_dwSelectedBkColor);
  if (shown.empty())
    rc.DrawText(m_sPromptText, box, m_dwPromptTextColor, m_iFont, m_uTextStyle);
  else
    rc.DrawText(shown, box, CurrentTextColor(), m_iFont, m_uTextStyle & ~DT_END_ELLIPSIS);
  // A line one pixel high marks the composed text, which begins at the caret's index in m_sText.
  if (!m_sPreedit.empty()) {
    int from = m_sel.Caret();
    int to = from + static_cast<int>(m_sPreedit.size());
    rc.FillRect(RECT{box.left + TextX(shown, from), bottom - 1, box.left + TextX(shown, to), bottom}, CurrentTextColor());
  }
  if (IsFocused() && m_bPreeditCaret)
    rc.FillRect(caretRect, CurrentTextColor());
  rc.PopClip();
}
