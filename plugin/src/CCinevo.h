#pragma once
// A player that owns one libvlc instance and plays a list of items through a list player.
#include "CFrameOutput.h"
#include "Cinevo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <vlc/vlc.h>

class CCinevo : public CAVPlayer {
public:
  // Takes ownership of `instance`; nullptr makes a player whose play calls all fail.
  explicit CCinevo(libvlc_instance_t* instance);
  ~CCinevo() override;
  CCinevo(const CCinevo&) = delete;
  CCinevo& operator=(const CCinevo&) = delete;

  // A libvlc instance with the player's options, or nullptr (with one line on stderr).
  static libvlc_instance_t* NewEngine();

  void SetListener(MediaEvent* listener) override;
  bool PlayLoop(const std::vector<std::string>& items) override;
  bool PlayOnce(const std::vector<std::string>& items) override;
  bool Stop() override;
  bool IsPlaying() override;
  void SetVideoWindow(std::uintptr_t window) override;

private:
  bool PlayList(const std::vector<std::string>& items, libvlc_playback_mode_t mode);
  bool CreatePlayback();
  // A media player whose end-of-media event reaches OnEvent, or nullptr.
  libvlc_media_player_t* NewSubscribedPlayer();
  bool AppendItems(const std::vector<std::string>& items);
  libvlc_media_t* NewMedia(const std::string& item) const;
  static void OnEvent(const libvlc_event_t* event, void* self);

  libvlc_instance_t* m_instance = nullptr;
  libvlc_media_list_player_t* m_listPlayer = nullptr;
  libvlc_media_list_t* m_mediaList = nullptr;
  libvlc_media_player_t* m_mediaPlayer = nullptr;  // when set, subscribed to end-of-media
  // Held while the listener runs, so SetListener can promise the old one is done.
  std::mutex m_listenerMutex;
  MediaEvent* m_listener = nullptr;
  std::uintptr_t m_window = 0;
  // The pictures of the current media player, while a window is set; kept until the player
  // that draws into it is released.
  std::unique_ptr<CFrameOutput> m_frames;
  // Read on libvlc's event thread: a list played once ends with its last item.
  bool m_once = false;
  std::atomic<int> m_itemsLeft{0};
};
