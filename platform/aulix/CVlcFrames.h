#pragma once
// libvlc's decoded pictures for a window handle: the player decodes into a buffer of ours
// (32-bit RGB) and each finished picture goes at once to the frame sink of the handle. No
// video output of libvlc's own is loaded (no window, no GL), and nothing waits in a queue:
// the sink keeps the newest picture only.
#include "AulixTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct libvlc_media_player_t;

class CVlcFrames {
public:
  // Pictures larger than this are scaled down by libvlc: the control shows them smaller anyway.
  static constexpr unsigned kMaxWidth = 1920;
  static constexpr unsigned kMaxHeight = 1080;

  // The picture's own size, when known: libvlc offers its decoder's buffer, whose height is
  // rounded up (a 320 x 240 camera comes as 320 x 256, stretched into it).
  using SizeSource = std::function<bool(unsigned& width, unsigned& height)>;

  explicit CVlcFrames(NativeWindow target, SizeSource size = {}) : m_target(target), m_size(std::move(size)) {}
  CVlcFrames(const CVlcFrames&) = delete;
  CVlcFrames& operator=(const CVlcFrames&) = delete;

  // Before playing; the player must be stopped before this object goes.
  void Attach(libvlc_media_player_t* player);
  // While false, no picture reaches the sink (the stream stalled).
  void SetLive(bool live) { m_live = live; }

private:
  static unsigned Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                         unsigned* lines);
  static void* Lock(void* opaque, void** planes);
  static void Display(void* opaque, void* picture);

  const NativeWindow m_target;
  const SizeSource m_size;
  std::vector<std::uint32_t> m_buffer;
  unsigned m_width = 0;
  unsigned m_height = 0;
  std::atomic<bool> m_live{true};
};
