/*
 * A press, drag, wheel turn or key is turned into a value, which SetValue stores and GetThumbRect
 * reads back to place the thumb. ValueAt and GetThumbRect are inverse mappings over the same
 * Travel length, so a change to one needs the matching change in the other. A drag compares the
 * value at release with the one kept at the press, while wheel and keys go through UserSetValue
 * and report each change.
 */
#include "CSliderUI.h"

#include "CRenderContext.h"

#include <algorithm>

// The thumb's centre travels half a thumb in from either end, so at the minimum and the
// maximum it is drawn whole inside the control.
long CSliderUI::Travel() const {
  long length = m_bHorizontal ? GetWidth() - m_szThumb.cx : GetHeight() - m_szThumb.cy;
  return std::max(length, 0L);
}

RECT CSliderUI::GetThumbRect() const {
  // With a width of 110, a 10-pixel thumb, a range of 0 to 100 and the value 25, Travel is 100 and
  // the thumb starts 25 pixels in.
  long span = m_nMax - m_nMin;
  long along = span > 0 ? Travel() * (m_nValue - m_nMin) / span : 0;
  if (m_bHorizontal) {
    long left = m_rcItem.left + along;
    long top = (m_rcItem.top + m_rcItem.bottom - m_szThumb.cy) / 2;
    return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
  }
  // A vertical slider has its minimum at the bottom, so a growing value moves the thumb up.
  long top = m_rcItem.bottom - m_szThumb.cy - along;
  long left = (m_rcItem.left + m_rcItem.right - m_szThumb.cx) / 2;
  return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
}

int CSliderUI::ValueAt(POINT pt) const {
  long span = m_nMax - m_nMin;
  long length = Travel();
  // With no room to travel every point means the minimum, and the division below cannot meet a
  // zero.
  if (length <= 0)
    return m_nMin;
  long offset = m_bHorizontal ? pt.x - m_rcItem.left - m_szThumb.cx / 2 : m_rcItem.bottom - m_szThumb.cy / 2 - pt.y;
  offset = std::clamp(offset, 0L, length);
  // Half the length is added to round to the nearest value: with length 100 and span 10, offset 34
  // gives 3 and offset 35 gives 4.
  return m_nMin + static_cast<int>((offset * span + length / 2) / length);
}

void CSliderUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"thumbsize")
    m_szThumb = ToSize(value);
  else if (name == L"thumbimage")
    m_thumbImage = ToImageSpec(value);
  else if (name == L"thumbcolor")
    m_dwThumbColor = ToColor(value);
  else if (name == L"step")
    SetChangeStep(static_cast<int>(ToInt(value)));
  else
    CProgressUI::SetAttribute(name, value);
}

void CSliderUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled())
        return;
      m_bDragging = true;
      // Taken before the thumb jumps to the mouse, so a plain click on another value counts as a
      // change too.
      m_nValueAtPress = m_nValue;
      SetValue(ValueAt(event.ptMouse));
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bDragging)
        SetValue(ValueAt(event.ptMouse));
      return;
    case UIEVENT_BUTTONUP:
      if (!m_bDragging)
        return;
      m_bDragging = false;
      SetValue(ValueAt(event.ptMouse));
      if (m_nValue != m_nValueAtPress)
        SendNotify(L"valuechanged");
      return;
    case UIEVENT_SCROLLWHEEL:
      // Only the sign of wParam counts: one event moves one step, however large the turn.
      if (IsEnabled())
        UserSetValue(m_nValue + (static_cast<int>(event.wParam) > 0 ? m_nStep : -m_nStep));
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled())
        return;
      if (event.wParam == VK_LEFT || event.wParam == VK_DOWN)
        UserSetValue(m_nValue - m_nStep);
      else if (event.wParam == VK_RIGHT || event.wParam == VK_UP)
        UserSetValue(m_nValue + m_nStep);
      else if (event.wParam == VK_HOME)
        UserSetValue(m_nMin);
      else if (event.wParam == VK_END)
        UserSetValue(m_nMax);
      return;
    default:
      CProgressUI::DoEvent(event);
  }
}

void CSliderUI::UserSetValue(int value) {
  int before = m_nValue;
  SetValue(value);
  // Compared with what SetValue stored, not with the argument, so a request that leaves the value
  // as it was sends nothing.
  if (m_nValue != before)
    SendNotify(L"valuechanged");
}

void CSliderUI::PaintStatusImage(CRenderContext& rc) {
  CProgressUI::PaintStatusImage(rc);
  RECT thumb = GetThumbRect();
  // The plain colour stands in when there is no image or it cannot be drawn; a colour with zero
  // alpha paints nothing.
  if (!m_thumbImage.Empty() && rc.DrawImage(m_thumbImage.file, thumb))
    return;
  if (m_dwThumbColor >> 24)
    rc.FillRect(thumb, m_dwThumbColor);
}
