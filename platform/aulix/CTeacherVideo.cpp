#include "CTeacherVideo.h"

#include "CEngineLog.h"
#include "CFrameSinks.h"
#include "CJpegDecoder.h"

CTeacherVideo::CTeacherVideo(const char* whose) : m_whose(whose), m_watchdog([this] { Watch(); }) {}

CTeacherVideo::~CTeacherVideo() {
  {
    std::lock_guard guard(m_lock);
    m_quit = true;
    Stop();
  }
  m_wake.notify_all();
  m_watchdog.join();
}

void CTeacherVideo::SetWindow(NativeWindow window) {
  std::lock_guard guard(m_lock);
  if (window == m_window)
    return;
  Stop();
  m_window = window;
  Update();
}

bool CTeacherVideo::Place(NativeWindow, int, int, int, int) { return false; }

void CTeacherVideo::SetStream(const std::string& url, bool on) {
  std::lock_guard guard(m_lock);
  if (url != m_url)
    Stop();
  m_url = url;
  m_streamOn = on;
  Update();
}

void CTeacherVideo::SetSender(bool present, bool camera) {
  std::lock_guard guard(m_lock);
  m_present = present;
  m_camera = camera;
  Update();
}

bool CTeacherVideo::IsPlaying() const {
  std::lock_guard guard(m_lock);
  return m_feed != nullptr;
}

bool CTeacherVideo::IsShown() const {
  std::lock_guard guard(m_lock);
  return m_shown;
}

bool CTeacherVideo::Wanted() const { return m_window && !m_url.empty() && m_streamOn && m_present && m_camera; }

void CTeacherVideo::Update() {
  if (!Wanted())
    Stop();
  else if (!m_feed)
    Start();
}

void CTeacherVideo::Start() {
  // The feed keeps only the newest picture: a live picture stays live however slowly the
  // pictures are decoded.
  m_feed = std::make_unique<CCameraFeed>(m_url);
  m_feed->Start();
  m_decoder = std::thread([this, feed = m_feed.get(), window = m_window] { Decode(*feed, window); });
  m_lastShown = 0;
  m_startedAt = m_lastProgress = std::chrono::steady_clock::now();
  AULIX_INFO("CTeacherVideo::Start", "%s video %s", m_whose, m_url.c_str());
}

void CTeacherVideo::Stop() {
  if (m_feed) {
    // Wakes a decoder waiting for a picture; once it is joined no picture reaches the window.
    m_feed->Stop();
    m_decoder.join();
    m_feed.reset();
    AULIX_INFO("CTeacherVideo::Stop", "%s video stopped", m_whose);
  }
  Show(false);
}

void CTeacherVideo::Decode(CCameraFeed& feed, NativeWindow window) const {
  CJpegDecoder decoder;
  std::string picture;
  std::uint64_t refused = 0;
  while (feed.Next(picture)) {
    if (!decoder.Decode(picture)) {
      // A damaged picture is skipped; the next one is whole again.
      if (refused++ == 0)
        AULIX_WARN("CTeacherVideo::Decode", "%s video: a picture that is no whole JPEG (%zu bytes) skipped", m_whose,
                   picture.size());
      continue;
    }
    if (auto sink = CFrameSinks::Find(window))
      sink->OnFrame(decoder.Pixels(), decoder.Width(), decoder.Height(), decoder.Width() * 4);
  }
  if (refused > 1)
    AULIX_WARN("CTeacherVideo::Decode", "%s video: %llu pictures skipped in all", m_whose,
               static_cast<unsigned long long>(refused));
}

void CTeacherVideo::Show(bool show) {
  if (!m_window)
    return;
  // Also before the first "shown": a picture that came meanwhile must not stay frozen.
  if (!show)
    LumoraFramesIdle(m_window);
  if (show == m_shown)
    return;
  m_shown = show;
  AULIX_INFO("CTeacherVideo::Show", "%s video %s", m_whose, show ? "shown" : "hidden");
}

void CTeacherVideo::Watch() {
  std::unique_lock guard(m_lock);
  while (!m_quit) {
    m_wake.wait_for(guard, kCheck);
    // Woken to quit: starting again here would leave a player running past the end.
    if (m_quit)
      break;
    auto now = std::chrono::steady_clock::now();
    if (!m_feed) {
      // A stream that ended is tried again while the camera stays on.
      if (Wanted() && now - m_startedAt >= kRetry)
        Start();
      continue;
    }
    // A live stream has no running time: the pictures the decoder took tell whether frames
    // arrive.
    auto shown = static_cast<long long>(m_feed->Handed());
    if (m_feed->Ended()) {
      AULIX_INFO("CTeacherVideo::Watch", "%s video ended", m_whose);
      Stop();
      m_startedAt = now;
      continue;
    }
    if (shown > m_lastShown) {
      m_lastShown = shown;
      m_lastProgress = now;
      Show(true);
    } else if (now - m_lastProgress >= kStall) {
      Show(false);
    }
  }
}
