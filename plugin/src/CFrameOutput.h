#pragma once
// A player's decoded pictures for a window handle of the host: libvlc decodes into a buffer
// of ours (32-bit RGB) and each finished picture goes at once to the host's
// LumoraDeliverFrame for that handle, found in the host process by name. No video output of
// libvlc's own is loaded: no window, no GL.
#include <cstdint>
#include <mutex>
#include <vector>

struct libvlc_media_player_t;

class CFrameOutput {
public:
  // Larger pictures are scaled down by libvlc: a control shows them smaller anyway.
  static constexpr unsigned kMaxWidth = 1920;
  static constexpr unsigned kMaxHeight = 1080;

  explicit CFrameOutput(std::uintptr_t window);
  CFrameOutput(const CFrameOutput&) = delete;
  CFrameOutput& operator=(const CFrameOutput&) = delete;

  // Before playing; the player must be stopped before this object goes.
  void Attach(libvlc_media_player_t* player);
  // No picture for now: the host shows what is behind the video.
  void Idle() const;
  // No picture any more: libvlc shows its last picture again while no new one comes, and
  // those must not bring the ended video back.
  void End();

private:
  using DeliverFn = void (*)(std::uintptr_t, const std::uint32_t*, int, int, int);
  using IdleFn = void (*)(std::uintptr_t);

  static unsigned Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                         unsigned* lines);
  static void* Lock(void* opaque, void** planes);
  static void Display(void* opaque, void* picture);

  const std::uintptr_t m_window;
  DeliverFn m_deliver = nullptr;
  IdleFn m_idle = nullptr;
  std::vector<std::uint32_t> m_buffer;
  unsigned m_width = 0;
  unsigned m_height = 0;
  // A picture being passed on when the video ends goes before the end's Idle, never after.
  mutable std::mutex m_handOver;
  bool m_ended = false;
};
