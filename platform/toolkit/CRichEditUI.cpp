/*
 * Keeps text and pictures as one list of characters and edits, lays out and paints it by index.
 * Keys, mouse and input method events end in a few helpers: EraseSelection and the insert methods
 * change the list, MoveCaret moves the selection, and Changed publishes the result. Layout is not
 * stored; Place computes it anew for painting, hit testing and the input method. Text under
 * composition stays outside the list and is merged in by Shown just for display, so content
 * indices and shown indices differ while a composition runs.
 */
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

// Sends no "textchanged", unlike the editing methods, which go through Changed(). The caret ends
// behind the last character kept.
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
  // The picture has been loaded by now, so a bad file name leaves the selection untouched.
  bool erased = EraseSelection();
  if (!Room()) {
    // Reached when the limit was lowered below the current length, since SetMaxChar does not trim:
    // with 10 characters, 2 selected and a limit of 5, 8 remain and there is still no room. The
    // erased selection must be reported all the same.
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
  // Checked before the selection is erased, so pasting an empty clipboard or bare control
  // characters does not delete the selected text.
  if (std::none_of(text.begin(), text.end(), accepted))
    return false;
  bool any = EraseSelection();
  for (wchar_t ch : text) {
    if (!Room())
      break;
    if (!accepted(ch))
      continue;
    m_content.insert(m_content.begin() + m_sel.Caret(), TChar{ch, L""});
    // Moves the selection directly instead of through MoveCaret, which would update the input
    // method for each character; Changed() does it once at the end.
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

// The notification goes last, so that a handler reading the text or editing it again finds m_sText
// and the caret up to date.
void CRichEditUI::Changed() {
  m_sText = GetText();
  Invalidate();
  if (m_pManager)
    m_pManager->UpdateInputMethod(this);
  SendNotify(L"textchanged");
}

void CRichEditUI::SetCaret(int position) { MoveCaret(position, false); }

void CRichEditUI::MoveCaret(int position, bool extend) {
  m_sel.Move(position, extend, GetCharCount());
  CaretMoved();
}

void CRichEditUI::SetSel(int start, int end) {
  m_sel.Set(start, end, GetCharCount());
  CaretMoved();
}

void CRichEditUI::CaretMoved() {
  Invalidate();
  if (m_pManager)
    m_pManager->UpdateInputMethod(this);
}

void CRichEditUI::SetPreedit(const std::wstring& text, int cursor, bool caretShown) {
  m_sPreedit = m_bReadOnly ? std::wstring() : text;
  // The cursor counts within the preedit, so it is held between 0 and the preedit's length;
  // read-only boxes have an empty preedit and thus 0.
  m_nPreeditCursor = std::clamp(cursor, 0, static_cast<int>(m_sPreedit.size()));
  // An empty preedit means that no composition is running, and the caret must then show whatever
  // the input method asked for.
  m_bPreeditCaret = caretShown || m_sPreedit.empty();
  Invalidate();
  if (m_pManager)
    m_pManager->UpdateInputMethod(this);
}

TInputMethodState CRichEditUI::GetInputMethodState() {
  TInputMethodState state;
  state.enabled = IsEnabled() && !m_bReadOnly;
  state.multiLine = true;
  int caret = 0;
  std::vector<TChar> shown = Shown(caret);
  // The rectangle comes from the shown text, preedit included, while the text and positions below
  // count the content alone.
  state.cursor = CaretRect(Place(shown), caret);
  // Pictures stand as U+FFFC, so that positions count them as the caret does.
  state.text = Flat();
  state.cursorPos = m_sel.Caret();
  int start = 0;
  int end = 0;
  GetSel(start, end);
  // The anchor is the end of the range where the caret is not: for a selection of 2 to 5 it is 2
  // with the caret at 5, and 5 with the caret at 2.
  state.anchorPos = start == m_sel.Caret() ? end : start;
  return state;
}

// With content "abcd", the caret at 2 and the preedit "xy" with its cursor at 1, the result is
// "abxycd" and the caret 3.
std::vector<CRichEditUI::TChar> CRichEditUI::Shown(int& caret) const {
  caret = m_sel.Caret();
  std::vector<TChar> shown = m_content;
  std::vector<TChar> preedit;
  for (wchar_t ch : m_sPreedit)
    preedit.push_back(TChar{ch, L""});
  shown.insert(shown.begin() + caret, preedit.begin(), preedit.end());
  caret += m_nPreeditCursor;
  return shown;
}

RECT CRichEditUI::TextBox() const {
  return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
              m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

// Changes m_nScrollY, so callers that draw must call it before using the offset. The caret may
// equal the number of characters, because Place adds an end entry.
RECT CRichEditUI::CaretRect(const std::vector<TPlaced>& placed, int caret) {
  if (placed.empty())
    return RECT{};
  RECT box = TextBox();
  const TPlaced& at = placed[static_cast<size_t>(caret)];
  long room = box.bottom - box.top;
  // The bottom edge is tested first and the top edge has the last word. With room for 40, a line
  // at y 60 of height 20 scrolls to 40; one of height 50 gives 70 first and is then set back to
  // 60, so its top shows.
  if (at.y + at.h - m_nScrollY > room)
    m_nScrollY = static_cast<int>(at.y + at.h - room);
  if (at.y < m_nScrollY)
    m_nScrollY = at.y;
  long x = box.left + at.x;
  long y = box.top + at.y - m_nScrollY;
  return RECT{x, y, x + 1, y + at.h};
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

// The limit applies to later input only, so a "text" value set before "maxchar" is not shortened
// by it.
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

// Without a manager there is no font and the result is empty, which callers must check before
// indexing.
std::vector<CRichEditUI::TPlaced> CRichEditUI::Place(const std::vector<TChar>& content) {
  std::vector<TPlaced> placed;
  if (!m_pManager)
    return placed;
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  int width = static_cast<int>(GetWidth() - m_rcTextPadding.left - m_rcTextPadding.right);
  int lineHeight = f.metrics.height();
  int x = 0;
  int y = 0;
  size_t lineStart = 0;
  // Heights are known only when a line is complete, so y is filled in here and items are aligned
  // at the bottom. With a line height of 16 and a picture of 40 on the first line, the text gets y
  // 24, the picture y 0, and the next line starts at 40.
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
  for (const TChar& c : content) {
    int w = 0;
    int h = lineHeight;
    if (c.ch == L'\n') {
      // The line feed gets an entry without width on the line it ends, which keeps places and
      // characters index for index.
      placed.push_back(TPlaced{x, 0, 0, lineHeight});
      endLine(placed.size());
      continue;
    }
    if (c.ch) {
      w = f.Advance(QString::fromStdWString(std::wstring(1, c.ch)));
    } else if (const TImageInfo* info = m_pManager->GetImageEx(c.picture)) {
      w = info->width;
      h = info->height;
    }
    // The test for x > 0 lets an item wider than the box stand alone on its line instead of
    // leaving an empty line before it.
    if (x > 0 && width > 0 && x + w > width)
      endLine(placed.size());
    placed.push_back(TPlaced{x, 0, w, h});
    x += w;
  }
  // Gives the caret a place behind the last character, or on a new line when the content ends with
  // a line feed.
  placed.push_back(TPlaced{x, 0, 0, lineHeight});
  endLine(placed.size());
  return placed;
}

int CRichEditUI::CaretFromPoint(POINT pt) {
  std::vector<TPlaced> placed = Place(m_content);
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
    // The left half of a character puts the caret before it: at x 20 with width 10, a click at 24
    // lands before and one at 25 after.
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
      // Cuts only what could be copied: a selection of pictures alone has no text, so it stays.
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
    CaretMoved();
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
      // Without a selection the neighbouring character is selected and then erased like any other
      // range: Backspace at 3 selects 2 to 3. If the range stays empty, nothing is erased or
      // notified.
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
      // InsertText would accept a line feed, so control characters are stopped here; Enter is
      // handled as a key.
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
    case UIEVENT_KILLFOCUS:
      // A composition does not follow the focus elsewhere.
      m_sPreedit.clear();
      m_bPreeditCaret = true;
      Invalidate();
      CLabelUI::DoEvent(event);
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CRichEditUI::PaintText(CRenderContext& rc) {
  if (!m_pManager)
    return;
  RECT box = TextBox();
  int caret = 0;
  std::vector<TChar> shown = Shown(caret);
  std::vector<TPlaced> placed = Place(shown);
  // Must precede the drawing, since it may scroll and placeOf reads the offset.
  RECT caretRect = CaretRect(placed, caret);
  const TQtFont& f = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0);
  QPainter& painter = rc.Painter();
  rc.PushClip(box);
  painter.setFont(f.font);
  painter.setPen(QColor::fromRgba(CurrentTextColor()));
  auto placeOf = [&](size_t i) {
    const TPlaced& p = placed[i];
    long x = box.left + p.x;
    long y = box.top + p.y - m_nScrollY;
    return RECT{x, y, x + p.w, y + p.h};
  };
  int selStart = 0;
  int selEnd = 0;
  GetSel(selStart, selEnd);
  // Selection indices count the content and would hit the wrong places while a preedit is mixed
  // in, so no selection is drawn then.
  if (m_sPreedit.empty())
    for (int i = selStart; i < selEnd; ++i)
      rc.FillRect(placeOf(static_cast<size_t>(i)), m_dwSelectedBkColor);
  for (size_t i = 0; i < shown.size(); ++i) {
    RECT at = placeOf(i);
    if (shown[i].ch == 0)
      rc.DrawImage(shown[i].picture, at);
    else if (shown[i].ch != L'\n')
      painter.drawText(QPoint(static_cast<int>(at.left), static_cast<int>(at.top) + f.metrics.ascent()),
                       QString::fromStdWString(std::wstring(1, shown[i].ch)));
  }
  // The preedit is underlined, line by line as it wraps.
  for (size_t i = static_cast<size_t>(m_sel.Caret()); i < m_sel.Caret() + m_sPreedit.size(); ++i) {
    RECT at = placeOf(i);
    rc.FillRect(RECT{at.left, at.bottom - 1, at.right, at.bottom}, CurrentTextColor());
  }
  if (IsFocused() && m_bPreeditCaret)
    rc.FillRect(caretRect, CurrentTextColor());
  rc.PopClip();
}
