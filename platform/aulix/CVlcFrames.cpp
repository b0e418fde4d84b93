/*
 * Makes libvlc decode into m_buffer and passes finished pictures to the frame sink of the target
 * handle. Attach registers the callbacks; Format fixes size and buffer before Lock lends the
 * buffer out and Display delivers it.
 */
#include "CVlcFrames.h"

#include "CFrameSinks.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cstring>

void CVlcFrames::Attach(libvlc_media_player_t* player) {
  libvlc_video_set_callbacks(player, &CVlcFrames::Lock, nullptr, &CVlcFrames::Display, this);
  libvlc_video_set_format_callbacks(player, &CVlcFrames::Format, nullptr);
}

unsigned CVlcFrames::Format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                            unsigned* lines) {
  auto* self = static_cast<CVlcFrames*>(*opaque);
  // Returning 0 tells libvlc that the format setup failed.
  if (*width == 0 || *height == 0)
    return 0;
  unsigned ownWidth = 0, ownHeight = 0;
  if (self->m_size && self->m_size(ownWidth, ownHeight) && ownWidth <= *width && ownHeight <= *height) {
    *width = ownWidth;
    *height = ownHeight;
  }
  if (*width > kMaxWidth || *height > kMaxHeight) {
    // One factor for both sides keeps the proportions: 2560 x 1080 gives 0.75 and becomes 1920 x
    // 810.
    double scale = std::min(static_cast<double>(kMaxWidth) / *width, static_cast<double>(kMaxHeight) / *height);
    *width = std::max(1u, static_cast<unsigned>(*width * scale));
    *height = std::max(1u, static_cast<unsigned>(*height * scale));
  }
  std::memcpy(chroma, "RV32", 4);
  self->m_width = *width;
  self->m_height = *height;
  pitches[0] = *width * 4;
  lines[0] = *height;
  // One 32-bit element per pixel matches the pitch of width * 4 bytes.
  self->m_buffer.assign(static_cast<std::size_t>(*width) * *height, 0);
  return 1;
}

void* CVlcFrames::Lock(void* opaque, void** planes) {
  auto* self = static_cast<CVlcFrames*>(opaque);
  planes[0] = self->m_buffer.data();
  return nullptr;
}

void CVlcFrames::Display(void* opaque, void*) {
  auto* self = static_cast<CVlcFrames*>(opaque);
  // libvlc shows its last picture again while no new one comes: a stalled stream must not
  // look alive.
  if (!self->m_live)
    return;
  // Looked up for each picture, so a handle without a sink just drops it.
  if (auto sink = CFrameSinks::Find(self->m_target))
    sink->OnFrame(self->m_buffer.data(), static_cast<int>(self->m_width), static_cast<int>(self->m_height),
                  static_cast<int>(self->m_width * 4));
}
