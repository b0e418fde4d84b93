/*
 * Flies chat texts across the overlay window on a frame timer. AddFlyingText reduces markup to
 * plain text and queues it, each timer tick moves the queue through Advance and invalidates the
 * area touched, and painting draws the sprites that Advance made. ShowOverlay comes first, since
 * it creates the window, fixes the work area used for start positions and empties the queue. The
 * timer runs only between StartFrames and StopFrames.
 */
#include "CPopupLiteralDlg.h"

#include "CDesktopOverlay.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <regex>

namespace {

constexpr wchar_t kFont[] = L"微软雅黑";

bool HoldsEmoticon(const std::wstring& markup) {
  // The lazy ".*?" ends at the first ".png>", and the static keeps the pattern from being compiled
  // again for every message.
  static const std::wregex face(L"<i face/.*?\\.png>");
  return std::regex_search(markup, face);
}

}  // namespace

// Works in a single pass, so a decoded character is never decoded again: "&amp;lt;" becomes
// "&lt;", not "<". Tags vanish, and a "<" without a closing ">" drops the rest of the text.
std::wstring CPopupLiteralDlg::PlainText(const std::wstring& markup) {
  std::wstring plain;
  for (size_t i = 0; i < markup.size(); ++i) {
    wchar_t c = markup[i];
    if (c == L'<') {
      size_t close = markup.find(L'>', i);
      if (close == std::wstring::npos)
        break;
      i = close;
    } else if (c == L'&' && markup.compare(i, 4, L"&lt;") == 0) {
      // Skips three characters here and the fourth through the loop's own increment; the other
      // entities count the same way.
      plain += L'<', i += 3;
    } else if (c == L'&' && markup.compare(i, 4, L"&gt;") == 0) {
      plain += L'>', i += 3;
    } else if (c == L'&' && markup.compare(i, 5, L"&amp;") == 0) {
      plain += L'&', i += 4;
    } else {
      plain += c;
    }
  }
  return plain;
}

bool CPopupLiteralDlg::CreateOverlay(HWND mainWindow) {
  if (GetHWND())
    return true;
  std::string why;
  if (!CDesktopOverlay::IsSupported(why)) {
    if (!m_refused)
      TheLog().Write(2, "CPopupLiteralDlg::ShowOverlay", "bullet chat stays off: %s", why.c_str());
    m_refused = true;
    return false;
  }
  CWindowWnd* main = CWindowWnd::FromHandle(mainWindow);
  // The area is read once, at creation; later calls return early above and keep it. A handle that
  // belongs to no CWindowWnd falls back to the desktop rectangle.
  m_area = main ? main->GetMonitorWorkArea() : GetDesktopRect();
  return Create(mainWindow, L"", WS_POPUP | WS_CLIPSIBLINGS,
                WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT, m_area) != nullptr;
}

bool CPopupLiteralDlg::ShowOverlay(HWND mainWindow) {
  if (!CreateOverlay(mainWindow))
    return false;
  m_texts.clear();
  StopFrames();
  ShowWindow(true, false);
  m_shown = true;
  return true;
}

void CPopupLiteralDlg::HideOverlay() {
  StopFrames();
  if (GetHWND())
    ShowWindow(false, false);
  m_shown = false;
}

void CPopupLiteralDlg::AddFlyingText(const std::wstring& markup) {
  // The test runs before the push, so with 30 texts queued a 31st is still accepted and the next
  // one is dropped.
  if (m_texts.size() > kMaxFlying || HoldsEmoticon(markup))
    return;
  std::wstring text = PlainText(markup);
  if (text.empty())
    return;
  long width = m_area.right - m_area.left, height = m_area.bottom - m_area.top;
  FlyingText flying;
  flying.text = std::move(text);
  // On a work area 1920 wide the text starts at x 1520.
  flying.x = static_cast<float>(width - 400);
  // A height of 1040 gives y from 100 to 939. The lower bound of 1 keeps the modulus from being
  // zero or negative on a very low area, where every text starts at 100.
  flying.y = static_cast<float>(m_random() % static_cast<unsigned>(std::max(1L, height - 200)) + 100);
  m_texts.push_back(std::move(flying));
  if (m_shown)
    StartFrames();
}

void CPopupLiteralDlg::StartFrames() {
  if (m_animating || !GetHWND())
    return;
  m_animating = true;
  // Restarting the clock here keeps the idle time before this text from counting as movement in
  // the first frame.
  m_lastFrame = GetTickCount();
  // At 60 Hz the interval is 16 ms; the lower bound keeps it from reaching 0 at rates above 1000.
  SetTimer(kFrameTimer, static_cast<UINT>(std::max(1, 1000 / CDesktopOverlay::RefreshRate())));
}

void CPopupLiteralDlg::StopFrames() {
  if (!m_animating)
    return;
  m_animating = false;
  KillTimer(kFrameTimer);
}

void CPopupLiteralDlg::Advance(DWORD nowMs) {
  // Unsigned subtraction stays right when the tick count wraps. A 16 ms frame moves texts by 1.2
  // pixels, which is why positions are kept as floats.
  float step = static_cast<float>(nowMs - m_lastFrame) * kPixelsPerSecond / 1000.0f;
  m_lastFrame = nowMs;
  for (FlyingText& text : m_texts) {
    if (!text.sprite) {
      text.sprite = std::make_shared<CTextSprite>(text.text, kFont, kFontPixels, kTextColor, kTextColor);
      SIZE size = text.sprite->GetSize();
      text.width = static_cast<float>(size.cx);
      text.height = static_cast<float>(size.cy);
    }
    text.x -= step;
  }
  m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(),
                               [](const FlyingText& text) { return text.x + text.width < 0; }),
                m_texts.end());
}

void CPopupLiteralDlg::Paint(CRenderContext& rc) {
  for (const FlyingText& text : m_texts)
    if (text.sprite)
      rc.DrawSprite(*text.sprite, POINT{static_cast<long>(text.x), static_cast<long>(text.y)});
}

// The margins cover the fractions lost when positions are cut to whole pixels. With no texts the
// result is an empty rectangle at the origin, which must not be merged with a real one.
RECT CPopupLiteralDlg::DirtyArea() const {
  RECT area{0, 0, 0, 0};
  bool any = false;
  for (const FlyingText& text : m_texts) {
    RECT box{static_cast<long>(text.x) - 1, static_cast<long>(text.y) - 1,
             static_cast<long>(text.x + text.width) + 2, static_cast<long>(text.y + text.height) + 2};
    area = any ? RECT{std::min(area.left, box.left), std::min(area.top, box.top), std::max(area.right, box.right),
                      std::max(area.bottom, box.bottom)}
               : box;
    any = true;
  }
  return area;
}

LRESULT CPopupLiteralDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_TIMER:
      if (wParam != kFrameTimer)
        break;
    {
      // Where the texts were and where they are now: nothing else changes.
      RECT dirty = DirtyArea();
      // The old area has to be taken before this call and the new one after it, or the texts would
      // leave traces behind.
      Advance(GetTickCount());
      if (m_texts.empty()) {
        // The old area is still invalidated below, which erases the last text after it has left
        // the list.
        StopFrames();
      } else {
        RECT now = DirtyArea();
        dirty = RECT{std::min(dirty.left, now.left), std::min(dirty.top, now.top), std::max(dirty.right, now.right),
                     std::max(dirty.bottom, now.bottom)};
      }
      InvalidateRect(dirty);
      return 0;
    }
    case WM_PAINT:
      Paint(*reinterpret_cast<CRenderContext*>(wParam));
      return 0;
    default:
      break;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
