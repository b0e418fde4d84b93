/*
 * Fits a video area of a given ratio into the control and paints the frames there, over the
 * background. DoInit and SetPos both lead to PlaceDisplay, which does nothing until DoInit has
 * run. A newly set ratio takes effect at the next of these calls.
 */
#include "CPlayerWdg.h"

#include "CPaintManagerUI.h"

#include <cmath>

RECT CPlayerWdg::FitAspect(const RECT& rc, float ratio) {
  if (std::fabs(ratio) < 0.001f)
    return rc;
  RECT area = rc;
  float width = static_cast<float>(rc.right - rc.left);
  float height = static_cast<float>(rc.bottom - rc.top);
  // In 800 x 600, ratio 1 is below 1.33, so the width becomes 600, from x = 100 to 700; ratio 2
  // gives height 400, from y = 100 to 500. The height test avoids dividing by zero.
  if (height > 0 && ratio < width / height) {
    long newWidth = static_cast<long>(height * ratio);
    area.left = (rc.left + rc.right - newWidth) / 2;
    area.right = area.left + newWidth;
  } else {
    long newHeight = static_cast<long>(width / ratio);
    area.top = (rc.top + rc.bottom - newHeight) / 2;
    area.bottom = area.top + newHeight;
  }
  return area;
}

CPlayerWdg::CPlayerWdg() { m_frames.SetOwner(this); }

void CPlayerWdg::DoInit() {
  m_initialised = true;
  PlaceDisplay();
}

void CPlayerWdg::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  PlaceDisplay();
}

void CPlayerWdg::PlaceDisplay() {
  if (!m_initialised)
    return;
  RECT area = FitAspect(m_rcItem, m_ratio);
  bool handled = false;
  // The listener may adjust the rectangle in place, but must not keep the pointer, which is to a
  // local.
  if (m_listener)
    m_listener->MessageHandler(m_message, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&area), handled);
  if (!handled)
    m_area = area;
}

void CPlayerWdg::ShowDisplay(bool show) {
  if (show == m_wantShown)
    return;
  m_wantShown = show;
  Invalidate();
}

void CPlayerWdg::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  CControlUI::DoPaint(rc, rcPaint);
  if (IsDisplayShown())
    m_frames.Paint(rc, m_area);
}
