#pragma once
// Moving pictures for a window handle. Whoever is handed a handle to draw video into (the
// engine's teacher video, the device test's camera, the media plugin) delivers decoded
// frames to the sink registered for that handle; the control that owns the handle paints
// them. So the video takes part in the window's painting like any other control: no native
// child window, no GL.
//
// A frame is 32-bit RGB: one std::uint32_t per pixel, 0xffRRGGBB (libvlc's "RV32").
#include <cstdint>
#include <memory>

class IFrameSink {
public:
  virtual ~IFrameSink() = default;
  // Any thread; `pixels` is only valid during the call. A sink keeps the newest frame only.
  virtual void OnFrame(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
  // No frames for now (the stream stalled, ended or stopped): show what is behind the video.
  virtual void OnIdle() = 0;
};

class CFrameSinks {
public:
  // A new handle for `sink`, never 0 and never given twice in this process.
  static std::uintptr_t Register(std::shared_ptr<IFrameSink> sink);
  static void Unregister(std::uintptr_t handle);
  // The sink of `handle`, or null; holding it keeps it alive past Unregister.
  static std::shared_ptr<IFrameSink> Find(std::uintptr_t handle);
};

// The same for drawing code that cannot link this library (the media plugin finds these with
// dlsym in the host process). Unknown handles are ignored.
extern "C" {
__attribute__((visibility("default"))) void LumoraDeliverFrame(std::uintptr_t handle, const std::uint32_t* pixels,
                                                               int width, int height, int pitchBytes);
__attribute__((visibility("default"))) void LumoraFramesIdle(std::uintptr_t handle);
}
