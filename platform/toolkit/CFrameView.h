#pragma once
// The newest video frame of a window handle, painted by the control that owns it. The
// handle goes to whoever draws the video (see CFrameSinks); frames may arrive on any thread,
// only the newest is kept and the owner is asked to repaint on the GUI thread, at most once
// per painting: a live picture stays live however slow the painting is.
#include "UIDefs.h"

#include <cstdint>
#include <memory>

class CControlUI;
class CRenderContext;

class CFrameView {
public:
  CFrameView();
  ~CFrameView();
  CFrameView(const CFrameView&) = delete;
  CFrameView& operator=(const CFrameView&) = delete;

  // The handle that names this view's sink; valid for the view's life.
  std::uintptr_t GetHandle() const { return m_handle; }
  // The control repainted when a frame arrives or goes (GUI thread).
  void SetOwner(CControlUI* owner);
  bool HasFrame() const;
  // Frames delivered so far (a picture that moves counts up).
  std::uint64_t FrameCount() const;
  // Black in `area`, the newest frame scaled into it keeping its shape. False without a frame.
  bool Paint(CRenderContext& rc, const RECT& area) const;

private:
  class Sink;
  std::shared_ptr<Sink> m_sink;
  std::uintptr_t m_handle = 0;
};
