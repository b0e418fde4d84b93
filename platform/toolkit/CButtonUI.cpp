/*
 * Turns mouse and key events into a set of state bits and, from those bits, picks the text colour,
 * background colour and picture to draw. DoEvent keeps the bits and asks for a repaint; the
 * Current... methods and StateImage read them while painting, pushed before hot, and fall back to
 * the plain look where a state has nothing set. Clicks by mouse and by key both end in Activate,
 * which sends the notification.
 */
#include "CButtonUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"

namespace {
// Right and bottom edges are outside: a rect from 0 to 10 contains 9 but not 10.
bool Contains(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }
}  // namespace

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

bool CButtonUI::Activate() {
  if (!IsActive())
    return false;
  SendNotify(L"click");
  return true;
}

// An unchanged picture returns early and so causes no repaint.
void CButtonUI::SetImage(TImageSpec& slot, const std::wstring& spec) {
  TImageSpec image = uiattr::ToImageSpec(spec);
  if (image == slot)
    return;
  slot = image;
  Invalidate();
}

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"normalimage")
    m_normalImage = ToImageSpec(value);
  else if (name == L"hotimage")
    m_hotImage = ToImageSpec(value);
  else if (name == L"pushedimage")
    m_pushedImage = ToImageSpec(value);
  else if (name == L"disabledimage")
    m_disabledImage = ToImageSpec(value);
  else if (name == L"focusedimage")
    m_focusedImage = ToImageSpec(value);
  else if (name == L"foreimage")
    m_foreImage = ToImageSpec(value);
  else if (name == L"hottextcolor")
    m_dwHotTextColor = ToColor(value);
  else if (name == L"pushedtextcolor")
    m_dwPushedTextColor = ToColor(value);
  else if (name == L"focusedtextcolor")
    m_dwFocusedTextColor = ToColor(value);
  else if (name == L"hotbkcolor")
    m_dwHotBkColor = ToColor(value);
  else if (name == L"pushedbkcolor")
    m_dwPushedBkColor = ToColor(value);
  else
    CLabelUI::SetAttribute(name, value);
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (Contains(m_rcItem, event.ptMouse) && IsEnabled()) {
        // CAPTURED remembers that the press began on this button and lasts until release; PUSHED
        // is only the look and may come and go in between.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // While captured, the pushed look follows the pointer: dragging off the button lifts it,
        // dragging back presses it again. A repaint is asked for only when that changes.
        unsigned pushed = Contains(m_rcItem, event.ptMouse) ? UISTATE_PUSHED : 0;
        if ((m_uButtonState & UISTATE_PUSHED) != pushed) {
          m_uButtonState = (m_uButtonState & ~UISTATE_PUSHED) | pushed;
          Invalidate();
        }
      }
      return;
    case UIEVENT_BUTTONUP: {
      // Read before the bits are cleared, since a release counts as a click only if the press
      // began here too. Clearing comes before Activate, so a click handler does not find the
      // button still pushed.
      bool wasCaptured = (m_uButtonState & UISTATE_CAPTURED) != 0;
      m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
      Invalidate();
      if (wasCaptured && Contains(m_rcItem, event.ptMouse))
        Activate();
      return;
    }
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Not tied to IsEnabled, unlike entering, so a button disabled under the pointer still loses
      // its hot state.
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_KEYDOWN:
      if (event.wParam == VK_RETURN || event.chKey == L' ')
        Activate();
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

// Zero means that no colour is set for a state, and the next one is tried: a pushed and hot button
// with only a hot colour uses the hot one. A disabled button goes straight to the label's choice.
DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
      return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
      return m_dwHotTextColor;
    if (IsFocused() && m_dwFocusedTextColor)
      return m_dwFocusedTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

void CButtonUI::SetHotBkColor(DWORD argb) {
  m_dwHotBkColor = argb;
  Invalidate();
}

void CButtonUI::SetPushedBkColor(DWORD argb) {
  m_dwPushedBkColor = argb;
  Invalidate();
}

DWORD CButtonUI::CurrentBkColor() const {
  if (IsEnabled()) {
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedBkColor)
      return m_dwPushedBkColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
      return m_dwHotBkColor;
  }
  return m_dwBkColor;
}

void CButtonUI::PaintBkColor(CRenderContext& rc) {
  DWORD color = CurrentBkColor();
  // The top byte is alpha; 0x00FFFFFF gives 0 here and paints nothing, while 0x80FF0000 gives 0x80
  // and is filled.
  if (color >> 24)
    rc.FillRect(m_rcItem, color);
}

// A disabled button never shows its hot, pushed or focused picture; without a disabled one it
// returns null and PaintStatusImage uses the normal picture.
const TImageSpec* CButtonUI::StateImage() const {
  if (!IsEnabled())
    return m_disabledImage.Empty() ? nullptr : &m_disabledImage;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_pushedImage.Empty())
    return &m_pushedImage;
  if ((m_uButtonState & UISTATE_HOT) && !m_hotImage.Empty())
    return &m_hotImage;
  if (IsFocused() && !m_focusedImage.Empty())
    return &m_focusedImage;
  return nullptr;
}

void CButtonUI::PaintStatusImage(CRenderContext& rc) {
  const TImageSpec* image = StateImage();
  if (!image && !m_normalImage.Empty())
    image = &m_normalImage;
  if (image)
    DrawImage(rc, *image);
  // Drawn last, so it lies over the status picture in every state.
  if (!m_foreImage.Empty())
    DrawImage(rc, m_foreImage);
}
