/*
 * Keeps the entries as hidden children and the choice as an index into them, and draws only the
 * chosen text. Activate opens a CComboWnd, which reports a pick through SelectItem and its own end
 * through DropClosed. Adding or removing entries shifts the index so that it stays on the same
 * entry. Combo and box point at each other, so whichever goes first has to tell the other.
 */
#include "CComboUI.h"

#include "CComboWnd.h"
#include "CListLabelElementUI.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"

namespace {
bool Contains(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }
}  // namespace

CComboUI::CComboUI() { m_dwBorderColor = 0xFFA0A0A0, m_nBorderSize = 1, m_dwBkColor = 0xFFFFFFFF; }

CComboUI::~CComboUI() {
  // The drop box may outlive the combo by a few events; it must not call back.
  if (m_pDropWnd)
    m_pDropWnd->ForgetOwner();
}

// Called by the box just before it deletes itself; dropping the pointer here keeps the destructor
// from calling into a dead window and lets Activate open a new box.
void CComboUI::DropClosed() {
  m_pDropWnd = nullptr;
  m_bDropped = false;
  Invalidate();
}

int CComboUI::AddString(const std::wstring& text) {
  auto* item = new CListLabelElementUI;
  item->SetText(text);
  Add(item);
  return GetCount() - 1;
}

// With nothing selected the index is -1, GetItemAt returns null and the text is empty.
std::wstring CComboUI::GetText() const {
  CControlUI* item = GetItemAt(m_iCurSel);
  return item ? item->GetText() : std::wstring();
}

// Takes -1 to clear the selection. Choosing the current entry again succeeds without a repaint or
// notification.
bool CComboUI::SelectItem(int index, bool notify) {
  if (index < -1 || index >= GetCount())
    return false;
  if (index == m_iCurSel)
    return true;
  int old = m_iCurSel;
  // Set before the notification, so a handler that asks for the selection sees the new one; the
  // old index travels in lParam.
  m_iCurSel = index;
  Invalidate();
  if (notify)
    SendNotify(L"itemselect", static_cast<WPARAM>(index), old);
  return true;
}

bool CComboUI::Activate() {
  if (m_bDropped || !IsActive() || !m_pManager || !m_pManager->GetWindow())
    return false;
  m_pDropWnd = CComboWnd::Open(this);
  if (!m_pDropWnd)
    return false;
  m_bDropped = true;
  Invalidate();
  return true;
}

bool CComboUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index))
    return false;
  control->SetInternVisible(false);  // entries show only in the drop box
  if (auto* element = dynamic_cast<CListContainerElementUI*>(control))
    element->SetOwner(this);
  // An entry inserted at or before the selected one pushes it down: with 2 selected, inserting at
  // 1 makes it 3. No selection, -1, is below any valid index and stays.
  if (m_iCurSel >= index)
    ++m_iCurSel;
  return true;
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  if (!CContainerUI::RemoveAt(index, doNotDestroy))
    return false;
  // With 3 selected, removing 1 leaves 2, and removing 3 itself leaves -1. Neither sends
  // "itemselect".
  if (index == m_iCurSel)
    m_iCurSel = -1;
  else if (index < m_iCurSel)
    --m_iCurSel;
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

void CComboUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"dropboxsize")
    m_szDropBox = ToSize(value);
  else if (name == L"textcolor" || name == L"itemtextcolor")
    m_dwTextColor = ToColor(value);
  else if (name == L"font" || name == L"itemfont")
    m_iFont = static_cast<int>(ToInt(value, -1));
  else if (name == L"textpadding")
    m_rcTextPadding = ToRect(value);
  else if (name == L"itemhotbkcolor")
    m_dwItemHotBkColor = ToColor(value);
  else if (name == L"itemselectedbkcolor")
    m_dwItemSelectedBkColor = ToColor(value);
  else if (name == L"normalimage")
    m_normalImage = ToImageSpec(value);
  else if (name == L"hotimage")
    m_hotImage = ToImageSpec(value);
  else if (name == L"pushedimage")
    m_pushedImage = ToImageSpec(value);
  else if (name == L"selectedid" || name == L"cursel")
    m_iCurSel = static_cast<int>(ToInt(value, -1));
  else
    CContainerUI::SetAttribute(name, value);
}

void CComboUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      // Swallowed, so the base class does not see the press; the box opens on release.
      return;
    case UIEVENT_BUTTONUP:
      if (Contains(m_rcItem, event.ptMouse))
        Activate();
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      m_bHot = event.Type == UIEVENT_MOUSEENTER;
      Invalidate();
      return;
    case UIEVENT_SCROLLWHEEL: {
      // A positive wheel value moves one entry up, a negative one down. The ends do not wrap, and
      // from no selection a step down reaches entry 0.
      int next = m_iCurSel + (static_cast<int>(event.wParam) > 0 ? -1 : 1);
      if (next >= 0 && next < GetCount())
        SelectItem(next);
      return;
    }
    default:
      CContainerUI::DoEvent(event);
  }
}

// Returns the combo itself without asking the children, so a click never lands on a hidden entry.
CControlUI* CComboUI::FindControlAt(POINT pt) {
  if (!IsVisible() || !m_bMouseEnabled || !Contains(m_rcItem, pt))
    return nullptr;
  return this;
}

void CComboUI::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  if (!(rcPaint.left < m_rcItem.right && m_rcItem.left < rcPaint.right && rcPaint.top < m_rcItem.bottom &&
        m_rcItem.top < rcPaint.bottom))
    return;
  PaintBkColor(rc);
  PaintBkImage(rc);
  // Open wins over hot, and a state without a picture of its own falls through to the next, ending
  // at the normal one.
  const TImageSpec* image = m_bDropped && !m_pushedImage.Empty() ? &m_pushedImage
                            : m_bHot && !m_hotImage.Empty()      ? &m_hotImage
                                                                 : &m_normalImage;
  if (!image->Empty())
    DrawImage(rc, *image);
  // With the default padding of 4 left and 20 right, a combo 120 wide keeps its text between 4 and
  // 100.
  RECT box{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
           m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  rc.DrawText(GetText(), box, IsEnabled() ? m_dwTextColor : 0xFFA0A0A0, m_iFont,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  PaintBorder(rc);
}
