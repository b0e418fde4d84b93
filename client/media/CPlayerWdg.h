#pragma once
// A control that lends video a native child window ("display window") inside its area,
// keeping an aspect ratio. The engine and the plugin draw into that window; the control
// itself paints its background (a picture while no video shows).
#include "CControlUI.h"
#include "CNativeChildWnd.h"

#include <cstdint>

class CPlayerWdg : public CControlUI {
public:
  static constexpr float kRatio16x9 = 16.0f / 9.0f;
  static constexpr float kRatio4x3 = 4.0f / 3.0f;

  CPlayerWdg() = default;
  std::wstring GetClass() const override { return L"PlayerWdg"; }

  // The display window's native id (an X11 window), 0 before DoInit.
  std::uintptr_t GetDisplayWindow() const { return m_display.GetNativeId(); }
  bool IsDisplayShown() const { return m_display.IsVisible(); }
  // Owners show the display window while video plays.
  void ShowDisplay(bool show);

  void SetAspectRatio(float ratio) { m_ratio = ratio; }
  float GetAspectRatio() const { return m_ratio; }
  // Told of every new video area with `message`, the control as wParam and the area (RECT*)
  // as lParam; setting bHandled keeps the display window where it is.
  void SetAreaListener(IMessageFilterUI* listener, UINT message) {
    m_listener = listener;
    m_message = message;
  }
  RECT GetDisplayPos() const { return m_display.GetPos(); }

  // The largest rectangle of `ratio` centred in `rc` (single precision, truncated);
  // all of `rc` when |ratio| < 0.001.
  static RECT FitAspect(const RECT& rc, float ratio);

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

private:
  void PlaceDisplay();

  CNativeChildWnd m_display;
  float m_ratio = 0.0f;
  IMessageFilterUI* m_listener = nullptr;
  UINT m_message = 0;
  bool m_wantShown = false;
};
