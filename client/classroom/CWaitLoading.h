#pragma once
// A frame animation shown while something is on its way (entering the room, a page
// picture). Each frame is drawn at its own size centred in the control, or stretched
// when the control is smaller than the picture.
#include "CControlUI.h"

#include <climits>
#include <string>
#include <vector>

class CWaitLoading : public CControlUI {
public:
  static constexpr UINT kTimerId = 1;
  static constexpr int kDefaultInterval = 400;
  // Shorter intervals would only burn the CPU; such an animation does not start.
  static constexpr int kMinInterval = 51;

  CWaitLoading();
  std::wstring GetClass() const override { return L"WaitLoading"; }

  // Resets the animation to these pictures, the default interval and no frame limit.
  void SetFrames(const std::vector<std::wstring>& frames);
  void SetInterval(int ms) { m_interval = ms; }
  int GetInterval() const { return m_interval; }
  // The animation stops advancing after this many frames.
  void SetMaxFrameCount(int count) { m_maxCount = count; }
  // Covers the parent's whole area wherever the parent lays it out.
  void SetFollowParent(bool follow) { m_followParent = follow; }

  // False (and nothing changes) with no frames or an interval under kMinInterval.
  bool Start();
  void Stop();
  bool IsRunning() const { return m_running; }
  int GetFrameIndex() const { return m_frame; }
  const std::vector<std::wstring>& GetFrames() const { return m_frames; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkImage(CRenderContext& rc) override;

private:
  std::vector<std::wstring> m_frames;
  int m_interval = kDefaultInterval;
  int m_frame = 0;
  int m_shown = 0;
  int m_maxCount = INT_MAX;
  bool m_running = false;
  bool m_followParent = false;
};
