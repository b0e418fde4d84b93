/*
 * Keeps a bar's value inside min..max and paints the matching part of the control in a colour, a
 * picture or both. The setters go through SetValue, which clamps, repaints and tells assistive
 * technology; SetAttribute writes the fields directly and restores the range at its end.
 */
#include "CProgressUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"

#include <algorithm>

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  // Raising min above max drags max along: min 120 on 0..100 gives 120..120, and the value becomes
  // 120.
  m_nMax = std::max(m_nMax, m_nMin);
  SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int max) {
  m_nMax = std::max(max, m_nMin);
  SetValue(m_nValue);
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, m_nMin, m_nMax);
  if (value == m_nValue)
    return;
  m_nValue = value;
  Invalidate();
  if (m_pManager)
    m_pManager->AccessibleNotify(this, CPaintManagerUI::AccessibleChange::Value);
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"min")
    m_nMin = static_cast<int>(ToInt(value));
  else if (name == L"max")
    m_nMax = static_cast<int>(ToInt(value));
  else if (name == L"value")
    m_nValue = static_cast<int>(ToInt(value));
  else if (name == L"hor")
    m_bHorizontal = ToBool(value);
  else if (name == L"forecolor")
    m_dwForeColor = ToColor(value);
  else if (name == L"foreimage")
    m_foreImage = ToImageSpec(value);
  else
    CLabelUI::SetAttribute(name, value);
  // Runs after each attribute, since std::clamp needs min <= max. A value of 150 read before
  // max="200" is therefore cut to 100.
  m_nMax = std::max(m_nMax, m_nMin);
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
}

RECT CProgressUI::FilledRect() const {
  RECT rc = m_rcItem;
  long span = m_nMax - m_nMin;
  // An empty range fills nothing and would otherwise divide by zero.
  if (span <= 0)
    return RECT{rc.left, rc.top, rc.left, rc.bottom};
  long offset = m_nValue - m_nMin;
  // Multiplying before dividing keeps the fraction: 200 pixels at 25 of 0..100 gives 50. Vertical
  // bars grow upwards.
  if (m_bHorizontal)
    rc.right = rc.left + (rc.right - rc.left) * offset / span;
  else
    rc.top = rc.bottom - (rc.bottom - rc.top) * offset / span;
  return rc;
}

void CProgressUI::PaintStatusImage(CRenderContext& rc) {
  RECT filled = FilledRect();
  if (m_dwForeColor >> 24)
    rc.FillRect(filled, m_dwForeColor);
  if (m_foreImage.Empty())
    return;
  // The picture is cut at the same proportion, so it is revealed rather than squeezed.
  const TImageInfo* info = nullptr;
  if (CPaintManagerUI* pm = GetManager())
    info = pm->GetImageEx(m_foreImage.file);
  if (!info)
    return;
  // A 300-pixel picture on a 200-pixel bar with 50 filled is cut at 75.
  RECT source{0, 0, info->width, info->height};
  if (m_bHorizontal && GetWidth() > 0)
    source.right = info->width * (filled.right - filled.left) / GetWidth();
  else if (GetHeight() > 0)
    source.top = info->height - info->height * (filled.bottom - filled.top) / GetHeight();
  rc.DrawImage(m_foreImage.file, filled, &source);
}
