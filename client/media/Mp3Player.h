#pragma once
// Plays one audio file or address at a time (the chat's voice messages) on the media
// binding's single-file player. Does nothing without the plugin. GUI thread only.
#include "Cinevo.h"

#include <atomic>
#include <string>

class Mp3Player : public MediaEvent {
public:
  static Mp3Player& Instance();

  // Stops what plays, then plays `path` once; an address (holding "//") is escaped first.
  void Play(const std::string& path);
  bool IsPlaying();
  void Stop();
  // Set by the end of an item, cleared by Play. No listener is registered, so it stays false.
  bool IsEnded() const { return m_ended; }
  const std::string& LastPlayed() const { return m_path; }

  void OnMediaEnd(int code) override;

private:
  Mp3Player() = default;
  CAVPlayer* Player();

  std::string m_path;
  std::atomic<bool> m_ended{false};
};
