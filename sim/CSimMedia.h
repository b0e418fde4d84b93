#pragma once
// Generated sound for the class music.
#include <string>

class CSimMedia {
public:
  // A mono 16-bit 22050 Hz WAV file holding a sine tone.
  static std::string ToneWav(double frequency, int seconds);
};
