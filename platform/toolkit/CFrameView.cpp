/*
 * Hands video frames from the thread that produces them to the GUI thread that paints them. A sink
 * registered under a handle copies each incoming picture into a single slot guarded by a mutex,
 * then queues a repaint of the owning control. Painting takes the slot's current picture and fits
 * it into the area it is given. The queued call holds the sink weakly, so one that runs after the
 * sink is gone does nothing.
 */
#include "CFrameView.h"

#include "CControlUI.h"
#include "CFrameSinks.h"
#include "CRenderContext.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <mutex>

class CFrameView::Sink : public IFrameSink, public std::enable_shared_from_this<Sink> {
public:
  void OnFrame(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
      return;
    // Copied outside the lock: the painter may hold the previous frame meanwhile.
    QImage next(width, height, QImage::Format_RGB32);
    const auto* source = reinterpret_cast<const uchar*>(pixels);
    // Rows are found by pitch, not by width, because a producer may pad them: at width 638 and
    // pitch 2560, row 1 starts at byte 2560, not 2552.
    for (int y = 0; y < height; ++y) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::size_t>(y) * pitchBytes);
      auto* out = reinterpret_cast<std::uint32_t*>(next.scanLine(y));
      // Producers leave the unused byte as they like; the image format wants it opaque.
      for (int x = 0; x < width; ++x)
        out[x] = in[x] | 0xFF000000u;
    }
    {
      std::lock_guard guard(m_lock);
      // The old picture moves into `next`, which outlives this block, so its memory is released
      // after the lock.
      m_frame.swap(next);
      ++m_count;
    }
    AskRepaint();
  }

  void OnIdle() override {
    {
      std::lock_guard guard(m_lock);
      // With no picture held there is nothing to wipe, so no repaint is asked. The frame count is
      // kept in either case.
      if (m_frame.isNull())
        return;
      m_frame = QImage();
    }
    AskRepaint();
  }

  QImage Frame() const {
    std::lock_guard guard(m_lock);
    // QImage shares its pixels between copies, so this is cheap under the lock, and the caller's
    // picture stays whole when the slot is replaced.
    return m_frame;
  }
  std::uint64_t Count() const {
    std::lock_guard guard(m_lock);
    return m_count;
  }
  // GUI thread only.
  CControlUI* owner = nullptr;

private:
  // One repaint request in flight at most; frames that come meanwhile replace each other.
  void AskRepaint() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
      return;
    {
      std::lock_guard guard(m_lock);
      if (m_repaintAsked)
        return;
      // Set only once an application object exists; otherwise the flag would stay up with no call
      // queued to lower it, and later frames would never be shown.
      m_repaintAsked = true;
    }
    std::weak_ptr<Sink> weak = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [weak] {
          auto self = weak.lock();
          if (!self)
            return;
          {
            std::lock_guard guard(self->m_lock);
            // Lowered before the repaint, so a frame that arrives from here on queues a request of
            // its own.
            self->m_repaintAsked = false;
          }
          if (self->owner)
            self->owner->Invalidate();
        },
        Qt::QueuedConnection);
  }

  mutable std::mutex m_lock;
  QImage m_frame;
  std::uint64_t m_count = 0;
  bool m_repaintAsked = false;
};

CFrameView::CFrameView() : m_sink(std::make_shared<Sink>()) { m_handle = CFrameSinks::Register(m_sink); }

CFrameView::~CFrameView() {
  CFrameSinks::Unregister(m_handle);
  // A repaint already queued may still reach the sink if something else holds it; the cleared
  // owner keeps it from touching a control.
  m_sink->owner = nullptr;
}

void CFrameView::SetOwner(CControlUI* owner) { m_sink->owner = owner; }

bool CFrameView::HasFrame() const { return !m_sink->Frame().isNull(); }

std::uint64_t CFrameView::FrameCount() const { return m_sink->Count(); }

bool CFrameView::Paint(CRenderContext& rc, const RECT& area) const {
  QImage frame = m_sink->Frame();
  QRect target(static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.right - area.left),
               static_cast<int>(area.bottom - area.top));
  if (frame.isNull() || target.isEmpty())
    return false;
  QPainter& painter = rc.Painter();
  painter.fillRect(target, Qt::black);
  // A 1920x1080 frame in a 400x400 area becomes 400x225; the black fill stays visible above and
  // below it.
  QSize fitted = frame.size().scaled(target.size(), Qt::KeepAspectRatio);
  QRect placed(QPoint(0, 0), fitted);
  placed.moveCenter(target.center());
  // A frame of the area's shape fills it exactly, without a rounding gap at an edge.
  if (std::abs(placed.width() - target.width()) <= 1 && std::abs(placed.height() - target.height()) <= 1)
    placed = target;
  // Saved and restored so that the smoothing hint does not carry over to what is painted next.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(placed, frame);
  painter.restore();
  return true;
}
