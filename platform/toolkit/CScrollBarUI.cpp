/*
 * Maps a scroll position between 0 and a range to a thumb on a track, and mouse input back to a
 * position. The range is the distance that can be scrolled, not the content's length. Clicks,
 * drags and the wheel all go through SetScrollPos, which clamps the value and asks the owner for
 * an update if it changed.
 */
#include "CScrollBarUI.h"

#include "CContainerUI.h"
#include "CRenderContext.h"

#include <algorithm>

namespace {
constexpr int kDefaultThickness = 12;
constexpr int kMinThumb = 16;
}  // namespace

CScrollBarUI::CScrollBarUI() { m_dwBkColor = 0x30000000; }

void CScrollBarUI::SetHorizontal(bool horizontal) {
  m_bHorizontal = horizontal;
  NeedParentUpdate();
}

// A smaller range pulls the position back with it, but the owner is not asked to update, as it is
// in SetScrollPos.
void CScrollBarUI::SetScrollRange(int range) {
  m_nRange = std::max(range, 0);
  m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nRange);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos = std::clamp(pos, 0, m_nRange);
  if (pos == m_nScrollPos)
    return;
  m_nScrollPos = pos;
  Invalidate();
  if (m_pOwner)
    m_pOwner->NeedUpdate();
}

int CScrollBarUI::GetThickness() const {
  long fixed = m_bHorizontal ? m_cxyFixed.cy : m_cxyFixed.cx;
  return fixed > 0 ? static_cast<int>(fixed) : kDefaultThickness;
}

int CScrollBarUI::TrackLength() const { return static_cast<int>(m_bHorizontal ? GetWidth() : GetHeight()); }

int CScrollBarUI::ThumbLength() const {
  int track = TrackLength();
  if (track <= 0)
    return 0;
  // The thumb relates to the track as the visible part to the whole: a track of 200 with a range
  // of 600 gives 200 * 200 / 800 = 50. The product is formed in 64 bits so that it cannot
  // overflow.
  long long thumb = static_cast<long long>(track) * track / (track + m_nRange);
  // On a track shorter than kMinThumb the lower bound shrinks too, since clamp needs it not to
  // exceed the upper one.
  return static_cast<int>(std::clamp<long long>(thumb, std::min(kMinThumb, track), track));
}

RECT CScrollBarUI::GetThumbRect() const {
  int track = TrackLength();
  int thumb = ThumbLength();
  // With track 200, thumb 50 and range 600, position 300 gives 150 * 300 / 600 = 75.
  int offset = m_nRange > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * m_nScrollPos / m_nRange) : 0;
  RECT rc = m_rcItem;
  if (m_bHorizontal) {
    rc.left += offset;
    rc.right = rc.left + thumb;
  } else {
    rc.top += offset;
    rc.bottom = rc.top + thumb;
  }
  return rc;
}

void CScrollBarUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"thumbcolor")
    m_dwThumbColor = uiattr::ToColor(value);
  else if (name == L"linesize")
    SetLineSize(static_cast<int>(uiattr::ToInt(value)));
  else if (name == L"hor")
    m_bHorizontal = uiattr::ToBool(value);
  else
    CControlUI::SetAttribute(name, value);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must page or grab like the
    // first.
    case UIEVENT_DBLCLICK: {
      RECT thumb = GetThumbRect();
      POINT pt = event.ptMouse;
      bool onThumb = pt.x >= thumb.left && pt.x < thumb.right && pt.y >= thumb.top && pt.y < thumb.bottom;
      if (onThumb) {
        m_bDragging = true;
        m_ptDragStart = pt;
        m_nDragStartPos = m_nScrollPos;
        return;
      }
      int page = TrackLength();
      bool before = m_bHorizontal ? pt.x < thumb.left : pt.y < thumb.top;
      SetScrollPos(m_nScrollPos + (before ? -page : page));
      return;
    }
    case UIEVENT_MOUSEMOVE: {
      if (!m_bDragging)
        return;
      int moved = static_cast<int>(m_bHorizontal ? event.ptMouse.x - m_ptDragStart.x : event.ptMouse.y - m_ptDragStart.y);
      int free = TrackLength() - ThumbLength();
      // Counts from where the drag began, so rounding does not add up: 30 pixels with 150 free and
      // a range of 600 move by 120.
      if (free > 0)
        SetScrollPos(m_nDragStartPos + static_cast<int>(static_cast<long long>(moved) * m_nRange / free));
      return;
    }
    case UIEVENT_BUTTONUP:
      m_bDragging = false;
      return;
    case UIEVENT_SCROLLWHEEL:
      SetScrollPos(m_nScrollPos + (static_cast<int>(event.wParam) > 0 ? -m_nLineSize * 3 : m_nLineSize * 3));
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CScrollBarUI::PaintStatusImage(CRenderContext& rc) {
  if (m_dwThumbColor >> 24)
    rc.FillRect(GetThumbRect(), m_dwThumbColor);
}
