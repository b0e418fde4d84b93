/*
 * Plays a voice clip through the shared Mp3Player and animates the control from a timer. InitMusic
 * names the cache file and may download it ahead; StartPlay plays that file, or the address itself
 * while a download fills the cache. OnTick then compares the player's last clip with its own to
 * learn whether the sound is still this control's. StopPlay and OnTick both finish in
 * EndAnimation, which kills the timer.
 */
#include "CPlayAnimation.h"

#include "CData.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "DownFile.h"
#include "AudioFileCheck.h"
#include "Mp3Player.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int kFrames = 3;
const wchar_t* const kFrameImages[kFrames] = {L"mp3Play1.png", L"mp3Play2.png", L"mp3Play3.png"};

// Shared by every speaker: bursts of new voice messages fetch only their first clip.
DWORD g_lastPreDownload = 0;
bool g_preDownloaded = false;

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

CPlayAnimation::CPlayAnimation() {
  SetFixedWidth(kWidth);
  SetFixedHeight(kHeight);
  ShowFrame(kFrames - 1);
}

CPlayAnimation::~CPlayAnimation() {
  // Only a speaker that is running owns what the shared player plays.
  if (m_animating && Mp3Player::Instance().IsPlaying())
    Mp3Player::Instance().Stop();
}

void CPlayAnimation::InitMusic(CControlUI* unreadMark, const std::wstring& url) {
  m_unreadMark = unreadMark;
  m_url = WideToUtf8(url);
  m_cachePath = GetCacheFilePath(m_url);
  if (FileExists(m_cachePath))
    return;
  DWORD now = GetTickCount();
  // The flag lets the very first clip through even when the tick count is still below the gap. A
  // clip skipped here is fetched by StartPlay when it is played.
  if (g_preDownloaded && now - g_lastPreDownload <= kPreDownloadGapMs)
    return;
  g_preDownloaded = true;
  g_lastPreDownload = now;
  TheLog().Write(1, "CPlayAnimation::InitMusic", "mp3 pre down %s", m_url.c_str());
  Download();
}

void CPlayAnimation::Download() {
  DownFile(m_url, CData::Instance().GetWindow(), WM_DOWNLOAD_IGNORED, 0, m_cachePath, kMediaLimits);
}

void CPlayAnimation::StartPlay() {
  // Stops whatever the shared player plays, even another speaker's clip; that speaker's own timer
  // notices at its next tick and ends its animation.
  StopPlay();
  if (m_unreadMark)
    m_unreadMark->SetVisible(false);
  if (FileExists(m_cachePath)) {
    if (!LooksLikeAudioFile(m_cachePath)) {
      std::error_code error;
      std::filesystem::remove(m_cachePath, error);
      TheLog().Write(2, "CPlayAnimation::StartPlay", "voice clip is not audio: %s", m_url.c_str());
      ShowFailed();
      return;
    }
    Mp3Player::Instance().Play(m_cachePath);
  } else {
    TheLog().Write(1, "CPlayAnimation::StartPlay", "start to down and play mp3");
    Download();
    Mp3Player::Instance().Play(m_url);
  }
  m_failed = false;
  if (m_pManager)
    m_pManager->SetTimer(this, kFrameTimer, kFrameMs);
  m_animating = true;
  m_ticks = 0;
  ShowFrame(0);
}

void CPlayAnimation::StopPlay() {
  if (Mp3Player::Instance().IsPlaying())
    Mp3Player::Instance().Stop();
  EndAnimation();
}

void CPlayAnimation::EndAnimation() {
  m_animating = false;
  if (m_pManager)
    m_pManager->KillTimer(this, kFrameTimer);
  // Keeps the failure picture on screen, which is why OnTick calls ShowFailed before this method.
  if (!m_failed)
    ShowFrame(kFrames - 1);
}

void CPlayAnimation::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kFrameTimer) {
    OnTick();
    return;
  }
  CControlUI::DoEvent(event);
}

void CPlayAnimation::OnTick() {
  Mp3Player& player = Mp3Player::Instance();
  // StartPlay hands the player either the cache path or the address, so both count as this
  // speaker's clip.
  bool mine = player.LastPlayed() == m_cachePath || player.LastPlayed() == m_url;
  // What plays now may be another speaker's clip: leave it alone.
  if (player.IsEnded() || !player.IsPlaying() || !mine) {
    // A clip that never got to play could not be fetched or decoded.
    if (mine && m_ticks == 0 && !player.IsEnded())
      ShowFailed();
    EndAnimation();
    return;
  }
  // 600 ticks of 400 ms are 240 s. The count is raised only here, so it is still 0 when the first
  // tick tests above for a clip that never began.
  if (m_ticks++ >= kMaxTicks) {
    StopPlay();
    return;
  }
  // The first tick gives 1 % 3 = 1, following the frame 0 that StartPlay showed.
  ShowFrame(m_ticks % kFrames);
}

void CPlayAnimation::ShowFrame(int frame) {
  m_frame = frame;
  SetBkImage(kFrameImages[frame]);
}

void CPlayAnimation::ShowFailed() {
  m_failed = true;
  SetBkImage(L"mp3PlayFail.png");
  SetToolTip(L"语音加载失败");
}
