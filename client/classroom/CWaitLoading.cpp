/*
 * Plays a list of pictures in a loop, driven by a timer of the paint manager. SetFrames loads the
 * list and resets the settings, Start shows the control and sets the timer, DoEvent moves to the
 * next frame and PaintBkImage draws it. Interval and frame limit have to be set after SetFrames
 * and before Start.
 */
#include "CWaitLoading.h"

#include "CPaintManagerUI.h"

CWaitLoading::CWaitLoading() { SetMouseEnabled(false); }

void CWaitLoading::SetFrames(const std::vector<std::wstring>& frames) {
  m_frames = frames;
  m_frame = 0;
  // Counts frames shown against m_maxCount; Start sets it to 1 because the first frame counts.
  m_shown = 0;
  m_interval = kDefaultInterval;
  m_maxCount = INT_MAX;
  if (m_pManager && !m_frames.empty())
    m_pManager->GetImageEx(m_frames.front());
  Invalidate();
}

bool CWaitLoading::Start() {
  if (m_interval < kMinInterval || m_frames.empty())
    return false;
  m_frame = 0;
  m_shown = 1;
  if (m_pManager)
    m_pManager->SetTimer(this, kTimerId, static_cast<UINT>(m_interval));
  m_running = true;
  SetVisible(true);
  Invalidate();
  return true;
}

void CWaitLoading::Stop() {
  if (m_pManager)
    m_pManager->KillTimer(this, kTimerId);
  m_running = false;
  SetVisible(false);
}

void CWaitLoading::SetPos(RECT rc, bool needInvalidate) {
  // The rectangle the layout passes in is replaced by the parent's.
  if (m_followParent && m_pParent)
    rc = m_pParent->GetPos();
  CControlUI::SetPos(rc, needInvalidate);
}

void CWaitLoading::DoEvent(TEventUI& event) {
  if (event.Type != UIEVENT_TIMER || event.wParam != kTimerId) {
    CControlUI::DoEvent(event);
    return;
  }
  // At the limit the timer goes on but the picture stays: with a limit of 3, frames 0, 1 and 2 are
  // shown and 2 remains.
  if (m_frames.empty() || m_shown >= m_maxCount)
    return;
  m_frame = (m_frame + 1) % static_cast<int>(m_frames.size());
  ++m_shown;
  Invalidate();
}

void CWaitLoading::PaintBkImage(CRenderContext& rc) {
  if (m_frames.empty() || !m_pManager)
    return;
  const std::wstring& name = m_frames[static_cast<size_t>(m_frame)];
  const TImageInfo* info = m_pManager->GetImageEx(name);
  if (!info)
    return;
  TImageSpec spec;
  spec.file = name;
  long width = GetWidth(), height = GetHeight();
  // Centred when the control is larger both ways: 80 x 40 in 200 x 100 gets left 60 and top 30,
  // counted from the control's corner.
  if (width > info->width && height > info->height) {
    long left = (width - info->width) / 2, top = (height - info->height) / 2;
    spec.dest = RECT{left, top, left + info->width, top + info->height};
    spec.hasDest = true;
  }
  DrawImage(rc, spec);
}
