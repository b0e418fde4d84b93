#pragma once
// The bullet chat overlay: a topmost, click-through, transparent window over the work area
// of a monitor on which chat texts fly from right to left. It repaints at the screen's
// refresh rate while texts fly and keeps no timer while none do. Where the desktop cannot
// show such a window it stays off and says so once in the log.
#include "CTextSprite.h"
#include "CWindowWnd.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

class CRenderContext;

class CPopupLiteralDlg : public CWindowWnd {
public:
  static constexpr size_t kMaxFlying = 30;
  static constexpr int kFontPixels = 30;
  static constexpr DWORD kTextColor = 0xFFD0FF44;
  static constexpr int kPixelsPerSecond = 75;  // 15 pixels every 200 ms
  static constexpr UINT kFrameTimer = 1;

  struct FlyingText {
    std::wstring text;
    float x = 0;
    float y = 0;
    float width = 0;  // 0 until measured
    float height = 0;
    std::shared_ptr<CTextSprite> sprite;  // the outlined text, drawn at the first frame
  };

  CPopupLiteralDlg() = default;

  // Creates the overlay over the work area of the monitor nearest to `mainWindow` (once),
  // clears its texts and shows it. False when the desktop cannot show it.
  bool ShowOverlay(HWND mainWindow);
  void HideOverlay();
  bool IsShown() const { return m_shown; }

  // Starts a text at the right edge, at a random height; ignored while more than 30 fly or
  // when it holds an emoticon picture. Markup becomes plain text.
  void AddFlyingText(const std::wstring& markup);
  const std::vector<FlyingText>& Texts() const { return m_texts; }
  bool IsAnimating() const { return m_animating; }
  // Moves every text by the time passed since the last frame and drops those that left.
  void Advance(DWORD nowMs);

  std::wstring GetWindowClassName() const override { return L"CPopupLiteralDlg"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  static std::wstring PlainText(const std::wstring& markup);

private:
  bool CreateOverlay(HWND mainWindow);
  void StartFrames();
  void StopFrames();
  void Paint(CRenderContext& rc);
  // The rectangle the texts cover now, grown by what they moved since.
  RECT DirtyArea() const;

  std::vector<FlyingText> m_texts;
  RECT m_area{0, 0, 1024, 768};
  bool m_shown = false;
  bool m_refused = false;
  bool m_animating = false;
  DWORD m_lastFrame = 0;
  std::minstd_rand m_random{std::random_device{}()};
};
