#include "CTeacherVideo.h"

#include "CEngineLog.h"
#include "CFrameSinks.h"
#include "CVlcLog.h"

#include <vlc/vlc.h>

CTeacherVideo::CTeacherVideo(const char* whose) : m_whose(whose), m_watchdog([this] { Watch(); }) {}

CTeacherVideo::~CTeacherVideo() {
  {
    std::lock_guard guard(m_lock);
    m_quit = true;
    Stop();
  }
  m_wake.notify_all();
  m_watchdog.join();
  if (m_vlc)
    libvlc_release(m_vlc);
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
  return m_player != nullptr;
}

bool CTeacherVideo::IsShown() const {
  std::lock_guard guard(m_lock);
  return m_shown;
}

bool CTeacherVideo::Wanted() const { return m_window && !m_url.empty() && m_streamOn && m_present && m_camera; }

void CTeacherVideo::Update() {
  if (!Wanted())
    Stop();
  else if (!m_player)
    Start();
}

void CTeacherVideo::Start() {
  if (!m_vlc) {
    // Decoded in software into our own buffers, one decoder thread, no sound output at all:
    // nothing probes the GL, VA or audio drivers, and a small picture needs no more. Only
    // libavcodec decodes the camera's Motion JPEG and nothing draws text on it: the other
    // decoders and the font renderer are not even loaded to be asked. libvlc reads ahead of a
    // stream that cannot seek fast in steps of its read size (16 MiB by default), all of which
    // ends up resident: our feed holds the newest picture already, a small step does.
    const char* options[] = {"--no-audio",          "--aout=adummy",        "--no-xlib",
                             "--no-osd",            "--no-video-title-show", "--no-spu",
                             "--avcodec-hw=none",   "--avcodec-threads=1",  "--network-caching=300",
                             "--codec=avcodec,none", "--text-renderer=none", "--prefetch-buffer-size=64",
                             "--prefetch-read-size=16384"};
    m_vlc = libvlc_new(sizeof options / sizeof *options, options);
    if (!m_vlc) {
      AULIX_WARN("CTeacherVideo::Start", "libvlc cannot start: the %s's video is not shown", m_whose);
      m_streamOn = false;
      return;
    }
    CVlcLog::Attach(m_vlc);
  }
  // The stream is read by a feed of ours that keeps only the newest picture: a live picture
  // stays live however slowly the player decodes.
  auto feed = std::make_unique<CCameraFeed>(m_url);
  libvlc_media_t* media = feed->NewMedia(m_vlc);
  if (!media)
    return;
  m_player = libvlc_media_player_new_from_media(media);
  libvlc_media_release(media);
  if (!m_player)
    return;
  m_feed = std::move(feed);
  m_feed->Start();
  m_frames = std::make_unique<CVlcFrames>(
      m_window, [feed = m_feed.get()](unsigned& width, unsigned& height) { return feed->PictureSize(width, height); });
  m_frames->Attach(m_player);
  libvlc_media_player_play(m_player);
  m_lastShown = 0;
  m_startedAt = m_lastProgress = std::chrono::steady_clock::now();
  AULIX_INFO("CTeacherVideo::Start", "%s video %s", m_whose, m_url.c_str());
}

void CTeacherVideo::Stop() {
  if (m_player) {
    // The player may be waiting for a picture: the feed's end lets it stop.
    m_feed->Stop();
    // Joins libvlc's threads: no picture reaches the window after this.
    libvlc_media_player_stop(m_player);
    libvlc_media_player_release(m_player);
    m_player = nullptr;
    m_frames.reset();
    m_feed.reset();
    AULIX_INFO("CTeacherVideo::Stop", "%s video stopped", m_whose);
  }
  Show(false);
}

void CTeacherVideo::Show(bool show) {
  if (!m_window)
    return;
  if (m_frames)
    m_frames->SetLive(show);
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
    if (!m_player) {
      // A stream that ended is tried again while the camera stays on.
      if (Wanted() && now - m_startedAt >= kRetry)
        Start();
      continue;
    }
    libvlc_state_t state = libvlc_media_player_get_state(m_player);
    // A live stream has no running time: the pictures the player took tell whether frames
    // arrive. (libvlc's own statistics lag by up to a second and count pictures decoded even
    // when its output dropped them as late.)
    auto shown = static_cast<long long>(m_feed->Handed());
    if (state == libvlc_Ended || state == libvlc_Error || state == libvlc_Stopped) {
      AULIX_INFO("CTeacherVideo::Watch", "%s video ended (state %d)", m_whose, static_cast<int>(state));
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
