#pragma once
// Short generated media for the playback tests.
#include <filesystem>

namespace cinevotest {

// A 440 Hz tone as 16-bit mono PCM WAV.
void WriteWav(const std::filesystem::path& path, double seconds);
// The same tone encoded as MP3 with LAME.
void WriteMp3(const std::filesystem::path& path, double seconds);
// Grey frames at 25 frames per second as raw YUV4MPEG2 video.
void WriteY4m(const std::filesystem::path& path, int width, int height, double seconds);
// Frames at 25 per second whose upper three quarters are red on the left and blue on the
// right; in the lowest quarter a white bar on black moves two columns further each frame.
void WriteColourY4m(const std::filesystem::path& path, int width, int height, double seconds);

}  // namespace cinevotest
