#include "CPlayerWdg.h"

#include "CLogFile.h"
#include "CPaintManagerUI.h"

#include <cmath>

RECT CPlayerWdg::FitAspect(const RECT& rc, float ratio) {
  if (std::fabs(ratio) < 0.001f)
    return rc;
  RECT area = rc;
  float width = static_cast<float>(rc.right - rc.left);
  float height = static_cast<float>(rc.bottom - rc.top);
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

void CPlayerWdg::DoInit() {
  if (m_display.IsCreated())
    return;
  HWND parent = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  if (!parent || !m_display.Create(parent, RECT{})) {
    TheLog().Write(2, "CPlayerWdg::DoInit", "no window to hold the video of %ls", GetName().c_str());
    return;
  }
  m_display.SetBkColor(0xFF000000);
  PlaceDisplay();
}

void CPlayerWdg::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  PlaceDisplay();
}

void CPlayerWdg::PlaceDisplay() {
  if (!m_display.IsCreated())
    return;
  RECT area = FitAspect(m_rcItem, m_ratio);
  bool handled = false;
  if (m_listener)
    m_listener->MessageHandler(m_message, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&area), handled);
  if (!handled)
    m_display.SetPos(area);
}

void CPlayerWdg::ShowDisplay(bool show) {
  m_wantShown = show;
  m_display.Show(show && IsVisible());
}

void CPlayerWdg::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  m_display.Show(m_wantShown && IsVisible());
}

void CPlayerWdg::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  m_display.Show(m_wantShown && IsVisible());
}
