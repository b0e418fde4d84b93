#pragma once
// The binding of the media player plugin (plugins/MediaPlayer/libCinevo.so), loaded with
// dlopen once by the session data. It plays the class music in a loop and lends its
// second player to Mp3Player for single files. Without the plugin every operation does
// nothing. GUI thread only.
#include "Cinevo.h"

#include <string>

class CMediaLib {
public:
  CMediaLib() = default;
  ~CMediaLib();
  CMediaLib(const CMediaLib&) = delete;
  CMediaLib& operator=(const CMediaLib&) = delete;

  // Loads the plugin and creates the music player and the media control; true at once
  // when a plugin is loaded already. False (with an error log line) when the file does not
  // load or lacks the two create exports; such a library stays loaded.
  bool LoadMediaLib(const std::string& path);
  bool IsLoaded() const { return m_module != nullptr; }

  // Plays the address in a loop, replacing what played before.
  void PlayMusic(const std::string& url);
  void StopMusic();
  bool IsMusicPlaying();

  MediaCtrl* GetMediaCtrl() const { return m_mediaCtrl; }
  // The single-file player, created on first use; null without the plugin.
  CAVPlayer* SingleFilePlayer();

  // The plugin's place beside the running program.
  static std::string DefaultPluginPath();

private:
  void WarnOnceWithoutSound();

  void* m_module = nullptr;
  CreateMediaPlayerFn m_createPlayer = nullptr;
  ReleaseMediaPlayerFn m_releasePlayer = nullptr;
  CreateMediaCtrlFn m_createCtrl = nullptr;
  ReleaseMediaCtrlFn m_releaseCtrl = nullptr;
  CAVPlayer* m_musicPlayer = nullptr;
  MediaCtrl* m_mediaCtrl = nullptr;
  CAVPlayer* m_singlePlayer = nullptr;
  bool m_soundChecked = false;
};
