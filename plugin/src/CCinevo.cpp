/*
 * Plays a list of files or locations through a libvlc list player and reports each finished item
 * to a listener. PlayLoop and PlayOnce both lead to PlayList, which drops the previous playback,
 * builds a new set of player, frame output, list player and media list, fills the list and starts
 * it. Stop takes that set apart again and also cleans up after a failed start. End-of-media events
 * arrive in OnEvent on a libvlc thread, so what it reads is set before playing starts or guarded
 * by a mutex.
 */
#include "CCinevo.h"

#include "CVlcQuiet.h"

#include <cstdio>

namespace {

const char* const kEngineOptions[] = {"--no-osd", "--disable-screensaver", "--ffmpeg-hw", "--no-video-title-show"};

}  // namespace

CCinevo::CCinevo(libvlc_instance_t* instance) : m_instance(instance) {}

// Stop comes first because the player objects were made from the instance released here.
CCinevo::~CCinevo() {
  Stop();
  if (m_instance)
    libvlc_release(m_instance);
}

libvlc_instance_t* CCinevo::NewEngine() {
  libvlc_instance_t* instance = libvlc_new(sizeof kEngineOptions / sizeof kEngineOptions[0], kEngineOptions);
  if (!instance) {
    const char* why = libvlc_errmsg();
    std::fprintf(stderr, "[Cinevo] libvlc_new failed, playback off: %s\n", why ? why : "unknown error");
  }
  // Attach returns at once for a null instance, so the failure path needs no early return.
  CVlcQuiet::Attach(instance);
  return instance;
}

// Waits for a running OnMediaEnd. The mutex is not recursive, so a listener must not call this
// from inside its own callback.
void CCinevo::SetListener(MediaEvent* listener) {
  std::lock_guard lock(m_listenerMutex);
  m_listener = listener;
}

bool CCinevo::PlayLoop(const std::vector<std::string>& items) {
  return PlayList(items, libvlc_playback_mode_loop);
}

bool CCinevo::PlayOnce(const std::vector<std::string>& items) {
  return PlayList(items, libvlc_playback_mode_default);
}

// Each part is tested and then cleared, so a repeated call or a half-built playback is fine.
bool CCinevo::Stop() {
  // No libvlc_media_list_player_stop: it races the list player's own thread when that thread
  // moves to the next item, and both detach the same end listener, which aborts the process.
  // Releasing joins that thread first; the media player is stopped below.
  if (m_listPlayer) {
    libvlc_media_list_player_release(m_listPlayer);
    m_listPlayer = nullptr;
  }
  if (m_mediaList) {
    libvlc_media_list_release(m_mediaList);
    m_mediaList = nullptr;
  }
  if (m_mediaPlayer) {
    libvlc_media_player_stop(m_mediaPlayer);
    // Detaching waits for a running end-of-media handler, so none outlives the player.
    libvlc_event_detach(libvlc_media_player_event_manager(m_mediaPlayer), libvlc_MediaPlayerEndReached,
                        &CCinevo::OnEvent, this);
    libvlc_media_player_release(m_mediaPlayer);
    m_mediaPlayer = nullptr;
  }
  if (m_frames) {
    // The player is gone by now, so no late picture can follow this call and cover what the host
    // shows instead.
    m_frames->Idle();
    m_frames.reset();
  }
  return true;
}

// Paused, stopped, ended and failed playback all count as not playing.
bool CCinevo::IsPlaying() {
  if (!m_mediaPlayer)
    return false;
  switch (libvlc_media_player_get_state(m_mediaPlayer)) {
  case libvlc_Opening:
  case libvlc_Buffering:
  case libvlc_Playing:
    return true;
  default:
    return false;
  }
}

void CCinevo::SetVideoWindow(std::uintptr_t window) { m_window = window; }

// Returns true when at least one item entered the list, even if others were skipped.
bool CCinevo::PlayList(const std::vector<std::string>& items, libvlc_playback_mode_t mode) {
  if (!m_instance)
    return false;
  // Testing the media player is enough: CreatePlayback makes it first, and a failed start is
  // cleared by Stop.
  if (m_mediaPlayer)
    Stop();
  if (!CreatePlayback()) {
    Stop();
    return false;
  }
  // This and the item count must be in place before play, since OnEvent reads them as soon as
  // items end.
  m_once = mode == libvlc_playback_mode_default;
  bool added = AppendItems(items);
  libvlc_media_list_lock(m_mediaList);
  // Counts what the list really holds, not what was asked for: "a.mp4", "" and "b.mp4" give 2,
  // because the empty entry is skipped.
  m_itemsLeft = libvlc_media_list_count(m_mediaList);
  libvlc_media_list_unlock(m_mediaList);
  libvlc_media_list_player_set_playback_mode(m_listPlayer, mode);
  libvlc_audio_set_volume(m_mediaPlayer, 100);
  libvlc_media_list_player_play(m_listPlayer);
  return added;
}

bool CCinevo::CreatePlayback() {
  m_mediaPlayer = NewSubscribedPlayer();
  if (!m_mediaPlayer)
    return false;
  // Without a window no callbacks are set, and libvlc keeps its own choice of video output.
  if (m_window) {
    m_frames = std::make_unique<CFrameOutput>(m_window);
    m_frames->Attach(m_mediaPlayer);
  }
  m_listPlayer = libvlc_media_list_player_new(m_instance);
  if (!m_listPlayer)
    return false;
  libvlc_media_list_player_set_media_player(m_listPlayer, m_mediaPlayer);
  m_mediaList = libvlc_media_list_new(m_instance);
  if (!m_mediaList)
    return false;
  libvlc_media_list_player_set_media_list(m_listPlayer, m_mediaList);
  return true;
}

libvlc_media_player_t* CCinevo::NewSubscribedPlayer() {
  libvlc_media_player_t* player = libvlc_media_player_new(m_instance);
  // Stop detaches unconditionally, and libvlc aborts on detaching an unknown listener.
  if (player && libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerEndReached,
                                    &CCinevo::OnEvent, this) != 0) {
    libvlc_media_player_release(player);
    return nullptr;
  }
  return player;
}

bool CCinevo::AppendItems(const std::vector<std::string>& items) {
  bool added = false;
  for (const std::string& item : items) {
    libvlc_media_t* media = NewMedia(item);
    if (!media)
      continue;
    // The list player reads the list on libvlc's threads.
    libvlc_media_list_lock(m_mediaList);
    bool appended = libvlc_media_list_add_media(m_mediaList, media) == 0;
    libvlc_media_list_unlock(m_mediaList);
    // The list holds its own reference to an added item, so ours is dropped whether or not the add
    // worked.
    libvlc_media_release(media);
    added = added || appended;
  }
  return added;
}

libvlc_media_t* CCinevo::NewMedia(const std::string& item) const {
  if (item.empty())
    return nullptr;
  if (item.find("//") != std::string::npos)
    return libvlc_media_new_location(m_instance, item.c_str());
  return libvlc_media_new_path(m_instance, item.c_str());
}

// Only a list played once into a window counts down: with three items m_itemsLeft goes 3, 2, 1, 0
// and the third end clears the picture. The listener hears of every end, in loop mode too.
void CCinevo::OnEvent(const libvlc_event_t* event, void* self) {
  if (event->type != libvlc_MediaPlayerEndReached)
    return;
  auto* player = static_cast<CCinevo*>(self);
  // The last picture of a list played once stays no longer than the list: what is behind
  // the video shows again.
  if (player->m_once && player->m_frames && --player->m_itemsLeft == 0)
    player->m_frames->End();
  std::lock_guard lock(player->m_listenerMutex);
  if (player->m_listener)
    player->m_listener->OnMediaEnd(0);
}
