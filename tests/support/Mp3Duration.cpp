/*
 * Walks an MP3 byte string frame by frame and divides the summed samples by the sample rate.
 * ParseHeader decodes the header at the current offset and also gives the frame length, which is
 * the step to the next header. The walk ends at the first offset that has fewer than four bytes
 * left or holds no acceptable layer III header.
 */
#include "Mp3Duration.h"

#include <cstdint>
#include <cstring>

namespace testsupport {

namespace {

struct FrameHeader {
  int sampleRate = 0;
  int samples = 0;
  size_t length = 0;
};

bool ParseHeader(const unsigned char* p, FrameHeader& frame) {
  static const int kMpeg1Kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kMpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static const int kMpeg1Rates[] = {44100, 48000, 32000, 0};
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
    return false;
  int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = (p[1] >> 1) & 3;    // 1 layer III
  int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  if (version == 1 || layer != 1)
    return false;
  bool mpeg1 = version == 3;
  int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
  int rate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
  // The zero entries at both ends of the tables mark unusable indexes. Rejecting them here also
  // keeps the division below from dividing by zero.
  if (kbps == 0 || rate == 0)
    return false;
  frame.sampleRate = rate;
  frame.samples = mpeg1 ? 1152 : 576;
  // MPEG-1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
  frame.length = static_cast<size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding);
  return true;
}

bool IsInfoFrame(const std::string& bytes, size_t start, size_t length) {
  std::string frame = bytes.substr(start, length);
  return frame.find("Xing") != std::string::npos || frame.find("Info") != std::string::npos;
}

}  // namespace

double Mp3Duration(const std::string& bytes) {
  size_t at = 0;
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    const auto* size = reinterpret_cast<const unsigned char*>(bytes.data() + 6);
    // Each size byte carries seven bits and the ten header bytes are not counted: 0, 0, 2, 1 means
    // 257, so the audio starts at 267.
    at = 10 + ((size[0] & 0x7Fu) << 21 | (size[1] & 0x7Fu) << 14 | (size[2] & 0x7Fu) << 7 | (size[3] & 0x7Fu));
  }
  long long samples = 0;
  int rate = 0;
  bool first = true;
  FrameHeader frame;
  while (at + 4 <= bytes.size() && ParseHeader(reinterpret_cast<const unsigned char*>(bytes.data() + at), frame)) {
    if (!first || !IsInfoFrame(bytes, at, frame.length))
      samples += frame.samples;
    first = false;
    rate = frame.sampleRate;
    at += frame.length;
  }
  // The rate stays 0 only if no frame was parsed; a lone info frame gives 0 seconds, not -1.
  return rate == 0 ? -1 : static_cast<double>(samples) / rate;
}

}  // namespace testsupport
