/*
 * Builds a WAV file in memory: a 44-byte header, then the samples of a sine tone, both written
 * lowest byte first through one helper.
 */
#include "CSimMedia.h"

#include <cmath>
#include <cstdint>

namespace {

void Append(std::string& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k)
    out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

}  // namespace

std::string CSimMedia::ToneWav(double frequency, int seconds) {
  constexpr std::uint32_t kRate = 22050;
  const std::uint32_t samples = kRate * static_cast<std::uint32_t>(seconds);
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first eight bytes: one second gives 36 + 44100 = 44136.
  Append(wav, 36 + samples * 2, 4);
  wav += "WAVEfmt ";
  Append(wav, 16, 4);
  Append(wav, 1, 2);  // PCM
  Append(wav, 1, 2);  // mono
  Append(wav, kRate, 4);
  Append(wav, kRate * 2, 4);
  Append(wav, 2, 2);
  Append(wav, 16, 2);
  wav += "data";
  Append(wav, samples * 2, 4);
  for (std::uint32_t k = 0; k < samples; ++k) {
    // The peak is 0.3 * 32767, about 9830, well inside 16 bits.
    double value = 0.3 * std::sin(2 * M_PI * frequency * k / kRate);
    Append(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
  }
  return wav;
}
