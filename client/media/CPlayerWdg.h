#pragma once
// A control that shows video inside its area, keeping an aspect ratio. Its display window
// is a handle whose frames (see CFrameSinks) the control paints over its background; the
// engine and the plugin are given that handle and deliver frames to it. While no frame
// shows, or the owner hides the display, the background (a picture) shows.
#include "CControlUI.h"
#include "CFrameView.h"

#include <cstdint>

class CPlayerWdg : public CControlUI {
public:
  static constexpr float kRatio16x9 = 16.0f / 9.0f;
  static constexpr float kRatio4x3 = 4.0f / 3.0f;

  CPlayerWdg();
  std::wstring GetClass() const override { return L"PlayerWdg"; }

  // The handle that video is delivered to, 0 before DoInit.
  std::uintptr_t GetDisplayWindow() const { return m_initialised ? m_frames.GetHandle() : 0; }
  // The owner wants the video shown, and the control is visible.
  bool IsDisplayShown() const { return m_wantShown && IsVisible(); }
  // A frame is on screen now.
  bool IsShowingVideo() const { return IsDisplayShown() && m_frames.HasFrame(); }
  std::uint64_t FrameCount() const { return m_frames.FrameCount(); }
  // Owners show the display while video plays.
  void ShowDisplay(bool show);

  void SetAspectRatio(float ratio) { m_ratio = ratio; }
  float GetAspectRatio() const { return m_ratio; }
  // Told of every new video area with `message`, the control as wParam and the area (RECT*)
  // as lParam; setting bHandled keeps the display where it is.
  void SetAreaListener(IMessageFilterUI* listener, UINT message) {
    m_listener = listener;
    m_message = message;
  }
  RECT GetDisplayPos() const { return m_area; }

  // The largest rectangle of `ratio` centred in `rc` (single precision, truncated);
  // all of `rc` when |ratio| < 0.001.
  static RECT FitAspect(const RECT& rc, float ratio);

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;

private:
  void PlaceDisplay();

  CFrameView m_frames;
  RECT m_area{};
  float m_ratio = 0.0f;
  IMessageFilterUI* m_listener = nullptr;
  UINT m_message = 0;
  bool m_wantShown = false;
  bool m_initialised = false;
};
