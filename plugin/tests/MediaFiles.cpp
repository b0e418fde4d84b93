/*
 * Generates small sound and video files from arithmetic alone, so the tests need no stored media.
 * The two sound writers share one sine tone and differ in the container: WAV headers are written
 * byte by byte, MP3 goes through LAME. The video writers emit a text header followed by raw planar
 * frames. A file that cannot be opened, or an encoder that fails, throws std::runtime_error.
 */
#include "MediaFiles.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <lame/lame.h>

namespace cinevotest {

namespace {

constexpr int kSampleRate = 44100;

std::vector<int16_t> Tone(double seconds) {
  // The count is cut to whole samples: 0.5 seconds gives 22050. The peak of 8000 is about a
  // quarter of the 16-bit range, so nothing clips.
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kSampleRate));
  return samples;
}

std::ofstream OpenOut(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
  return out;
}

// Writes the low byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::ofstream& out, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.write(b, 4);
}

void Put16(std::ofstream& out, uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  out.write(b, 2);
}

}  // namespace

void WriteWav(const std::filesystem::path& path, double seconds) {
  std::vector<int16_t> samples = Tone(seconds);
  auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out = OpenOut(path);
  out.write("RIFF", 4);
  // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data header, then the samples. Four seconds give 352800 + 36 = 352836.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (int16_t s : samples)
    Put16(out, static_cast<uint16_t>(s));
}

void WriteMp3(const std::filesystem::path& path, double seconds) {
  std::vector<int16_t> samples = Tone(seconds);
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 64);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("lame_init_params failed");
  }
  // LAME's worst case is 1.25 bytes per sample plus 7200, and the flush may need another 7200. For
  // 22050 samples that makes 41962 bytes.
  std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200 + 7200);
  int n = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()), mp3.data(),
                             static_cast<int>(mp3.size()));
  // An encoding error is carried into tail instead of flushing, so the encoder is closed on both
  // paths before the throw.
  int tail = n < 0 ? n : lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
  lame_close(lame);
  if (n < 0 || tail < 0)
    throw std::runtime_error("lame encoding failed");
  OpenOut(path).write(reinterpret_cast<const char*>(mp3.data()), n + tail);
}

void WriteY4m(const std::filesystem::path& path, int width, int height, double seconds) {
  std::ofstream out = OpenOut(path);
  out << "YUV4MPEG2 W" << width << " H" << height << " F25:1 Ip A1:1 C420jpeg\n";
  // A full brightness plane and two quarter-size colour planes: 64 by 48 takes 3072 + 2 * 768 =
  // 4608 bytes. Width and height must be even.
  std::string frame(static_cast<size_t>(width * height * 3 / 2), '\x80');
  for (int i = 0; i < static_cast<int>(seconds * 25); ++i)
    out << "FRAME\n" << frame;
}

void WriteColourY4m(const std::filesystem::path& path, int width, int height, double seconds) {
  // Full-range BT.601 (C420jpeg): red, blue, white and black as Y, Cb, Cr.
  struct Yuv {
    char y, u, v;
  };
  const Yuv red{76, 85, static_cast<char>(255)}, blue{29, static_cast<char>(255), 107},
      white{static_cast<char>(255), static_cast<char>(128), static_cast<char>(128)}, black{0, static_cast<char>(128),
                                                                                        static_cast<char>(128)};
  std::ofstream out = OpenOut(path);
  out << "YUV4MPEG2 W" << width << " H" << height << " F25:1 Ip A1:1 C420jpeg\n";
  const int band = height * 3 / 4;
  for (int i = 0; i < static_cast<int>(seconds * 25); ++i) {
    // At width 64 the bar starts at column 62 in frame 31 and at 0 again in frame 32; its part
    // beyond the right edge is cut off.
    int bar = (i * 2) % width;
    auto colour = [&](int x, int y) {
      if (y < band)
        return x < width / 2 ? red : blue;
      return x >= bar && x < bar + 4 ? white : black;
    };
    std::string frame;
    frame.reserve(static_cast<size_t>(width * height * 3 / 2));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame += colour(x, y).y;
    // The whole U plane comes before the V plane, each sample taken from the upper left pixel of
    // its 2 by 2 block.
    for (int plane = 0; plane < 2; ++plane)
      for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
          frame += plane == 0 ? colour(x, y).u : colour(x, y).v;
    out << "FRAME\n" << frame;
  }
}

}  // namespace cinevotest
