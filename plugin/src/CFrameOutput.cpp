/*
 * Has libvlc decode into one memory buffer and passes each finished picture to a function looked
 * up in the host process. For a new video format libvlc calls Format to settle size and layout,
 * then Lock and Display for the pictures. The hand-over mutex orders deliveries against Idle and
 * End.
 */
#include "CFrameOutput.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cstring>

#include <dlfcn.h>

CFrameOutput::CFrameOutput(std::uintptr_t window)
    : m_window(window),
      m_deliver(reinterpret_cast<DeliverFn>(dlsym(RTLD_DEFAULT, "LumoraDeliverFrame"))),
      m_idle(reinterpret_cast<IdleFn>(dlsym(RTLD_DEFAULT, "LumoraFramesIdle"))) {}

void CFrameOutput::Attach(libvlc_media_player_t* player) {
  libvlc_video_set_callbacks(player, &CFrameOutput::Lock, nullptr, &CFrameOutput::Display, this);
  libvlc_video_set_format_callbacks(player, &CFrameOutput::Format, nullptr);
}

void CFrameOutput::Idle() const {
  std::lock_guard lock(m_handOver);
  if (m_idle)
    m_idle(m_window);
}

void CFrameOutput::End() {
  {
    std::lock_guard lock(m_handOver);
    m_ended = true;
  }
  // Idle takes the same non-recursive mutex, so the block above has to release it first.
  Idle();
}

unsigned CFrameOutput::Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                              unsigned* lines) {
  auto* self = static_cast<CFrameOutput*>(*opaque);
  // Returning 0 tells libvlc that the setup failed.
  if (*width == 0 || *height == 0)
    return 0;
  if (*width > kMaxWidth || *height > kMaxHeight) {
    // The smaller ratio keeps the proportions: 1000x2160 gives min(1.92, 0.5) = 0.5, hence
    // 500x1080.
    double scale = std::min(static_cast<double>(kMaxWidth) / *width, static_cast<double>(kMaxHeight) / *height);
    *width = std::max(1u, static_cast<unsigned>(*width * scale));
    *height = std::max(1u, static_cast<unsigned>(*height * scale));
  }
  std::memcpy(chroma, "RV32", 4);
  self->m_width = *width;
  self->m_height = *height;
  // Four bytes per pixel with no padding, so a width of 1920 gives a pitch of 7680, the stride
  // Display reports.
  pitches[0] = *width * 4;
  lines[0] = *height;
  self->m_buffer.assign(static_cast<std::size_t>(*width) * *height, 0);
  return 1;
}

void* CFrameOutput::Lock(void* opaque, void** planes) {
  planes[0] = static_cast<CFrameOutput*>(opaque)->m_buffer.data();
  return nullptr;
}

void CFrameOutput::Display(void* opaque, void*) {
  auto* self = static_cast<CFrameOutput*>(opaque);
  std::lock_guard lock(self->m_handOver);
  if (self->m_deliver && !self->m_ended)
    self->m_deliver(self->m_window, self->m_buffer.data(), static_cast<int>(self->m_width),
                    static_cast<int>(self->m_height), static_cast<int>(self->m_width * 4));
}
