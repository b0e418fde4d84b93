#pragma once
// The small animated speaker of a voice message: fetches the clip into the cache ahead of
// time, plays it through Mp3Player when its bubble is clicked, runs three frames while it
// plays and returns to the last frame when playback ends, after four minutes, or when a
// click on any bubble stopped the shared player. A cached file that is not audio is
// deleted and the speaker shows as failed instead of playing it.
#include "CControlUI.h"

#include <string>

class CPlayAnimation : public CControlUI {
public:
  static constexpr UINT kFrameTimer = 1;
  static constexpr UINT kFrameMs = 400;
  static constexpr int kMaxTicks = 600;
  static constexpr DWORD kPreDownloadGapMs = 300;
  static constexpr long kWidth = 12;
  static constexpr long kHeight = 16;

  CPlayAnimation();
  ~CPlayAnimation() override;
  std::wstring GetClass() const override { return L"PlayAnimation"; }

  // The unread mark is hidden at the first play (not owned); starts the pre-download.
  void InitMusic(CControlUI* unreadMark, const std::wstring& url);
  void StartPlay();
  void StopPlay();
  bool IsAnimating() const { return m_animating; }
  bool HasFailed() const { return m_failed; }
  int GetFrame() const { return m_frame; }
  const std::string& GetCachePath() const { return m_cachePath; }

  void DoEvent(TEventUI& event) override;

private:
  void Download();
  void EndAnimation();
  void ShowFrame(int frame);
  void ShowFailed();
  void OnTick();

  std::string m_url;
  std::string m_cachePath;
  CControlUI* m_unreadMark = nullptr;
  int m_ticks = 0;
  int m_frame = 0;
  bool m_animating = false;
  bool m_failed = false;
};
