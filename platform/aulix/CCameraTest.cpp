/*
 * Captures YUYV frames from a V4L2 camera and delivers them as RGB pixels to the window given at
 * construction. Open finds the device, settles the format, maps and queues the buffers, and only
 * then starts the thread in Run, which takes a filled buffer, draws it and queues it again. When a
 * step of Open fails, whatever was acquired stays in the members and the destructor releases it.
 */
#include "CCameraTest.h"

#include "CEngineLog.h"

#include "CFrameSinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Repeats a call interrupted by a signal; other failures return with errno intact for the caller's
// message.
int Ioctl(int fd, unsigned long request, void* argument) {
  int result;
  do
    result = ioctl(fd, request, argument);
  while (result < 0 && errno == EINTR);
  return result;
}

std::uint32_t Clamp(int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }

// Integer video-range conversion scaled by 256, where adding 128 rounds. With u and v at 128, y =
// 16 gives 0, and y = 235 gives (298 * 219 + 128) >> 8 = 255. Strong colours leave 0..255, hence
// the clamping.
std::uint32_t YuvToRgb(int y, int u, int v) {
  int c = y - 16, d = u - 128, e = v - 128;
  return Clamp((298 * c + 409 * e + 128) >> 8) << 16 | Clamp((298 * c - 100 * d - 208 * e + 128) >> 8) << 8 |
         Clamp((298 * c + 516 * d + 128) >> 8);
}

}  // namespace

// The thread is joined first because it reads the mapped buffers and the descriptor. The window is
// told last, when no further frame can follow.
CCameraTest::~CCameraTest() {
  m_stop = true;
  if (m_thread.joinable())
    m_thread.join();
  if (m_fd >= 0) {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
  }
  ReleaseBuffers();
  if (m_fd >= 0)
    close(m_fd);
  if (m_window)
    LumoraFramesIdle(m_window);
}

// Returns the first video node whose card name equals the given name exactly, or an empty path.
// Nodes that cannot be opened are passed over.
std::string CCameraTest::FindByName(const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    std::string path = entry.path().string();
    if (entry.path().filename().string().rfind("video", 0) != 0)
      continue;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      continue;
    v4l2_capability caps{};
    bool match = Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 && name == reinterpret_cast<const char*>(caps.card);
    close(fd);
    if (match)
      return path;
  }
  return {};
}

bool CCameraTest::Open(const std::string& device) {
  std::string path = device.rfind("/dev/", 0) == 0 ? device : FindByName(device);
  if (path.empty()) {
    AULIX_WARN("CCameraTest::Open", "no camera named %s", device.c_str());
    return false;
  }
  // Non-blocking, so that taking a buffer when none is ready returns EAGAIN instead of holding up
  // the thread.
  m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (m_fd < 0) {
    AULIX_WARN("CCameraTest::Open", "cannot open %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  if (!Configure() || !StartStreaming())
    return false;
  m_thread = std::thread(&CCameraTest::Run, this);
  AULIX_INFO("CCameraTest::Open", "camera %s streaming %ux%u", path.c_str(), m_width, m_height);
  return true;
}

bool CCameraTest::Configure() {
  v4l2_capability caps{};
  if (Ioctl(m_fd, VIDIOC_QUERYCAP, &caps) != 0 || !(caps.capabilities & V4L2_CAP_VIDEO_CAPTURE) ||
      !(caps.capabilities & V4L2_CAP_STREAMING)) {
    AULIX_WARN("CCameraTest::Configure", "device cannot stream video");
    return false;
  }
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = 640;
  format.fmt.pix.height = 480;
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
  format.fmt.pix.field = V4L2_FIELD_ANY;
  // The driver may succeed yet substitute another format, so the returned one is checked. The size
  // may change as well, which is why width and height are read back from the structure.
  if (Ioctl(m_fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
    AULIX_WARN("CCameraTest::Configure", "camera does not deliver YUYV frames");
    return false;
  }
  m_width = format.fmt.pix.width;
  m_height = format.fmt.pix.height;
  return true;
}

bool CCameraTest::StartStreaming() {
  v4l2_requestbuffers request{};
  request.count = 4;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (Ioctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
    AULIX_WARN("CCameraTest::StartStreaming", "no capture buffers: %s", std::strerror(errno));
    return false;
  }
  // The driver may grant a different number of buffers than the four requested, so the loop uses
  // the count it wrote back.
  for (unsigned k = 0; k < request.count; ++k) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = k;
    if (Ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
      return false;
    void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
    if (start == MAP_FAILED)
      return false;
    // Recorded before the buffer is queued, so that ReleaseBuffers unmaps it even if queuing
    // fails.
    m_buffers.push_back({start, buffer.length});
    if (Ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0)
      return false;
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return Ioctl(m_fd, VIDIOC_STREAMON, &type) == 0;
}

void CCameraTest::Run() {
  while (!m_stop) {
    pollfd ready{m_fd, POLLIN, 0};
    // The 200 ms limit bounds how long the destructor waits for the stop flag to be noticed when
    // the camera sends nothing.
    if (poll(&ready, 1, 200) <= 0)
      continue;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
      if (errno == EAGAIN)
        continue;
      AULIX_WARN("CCameraTest::Run", "capture failed: %s", std::strerror(errno));
      return;
    }
    // A short frame is not drawn, as Draw reads two bytes for every pixel: 640x480 needs 614400
    // bytes.
    if (buffer.index < m_buffers.size() && buffer.bytesused >= m_width * m_height * 2)
      Draw(static_cast<const unsigned char*>(m_buffers[buffer.index].start));
    // Skipped frames are returned as well; otherwise the driver would run out of buffers to fill.
    Ioctl(m_fd, VIDIOC_QBUF, &buffer);
  }
}

void CCameraTest::Draw(const unsigned char* yuyv) {
  if (!m_window)
    return;
  // At the camera's own size: the control that owns the window scales it into its area.
  m_pixels.resize(static_cast<size_t>(m_width) * m_height);
  for (unsigned y = 0; y < m_height; ++y) {
    const unsigned char* row = yuyv + static_cast<size_t>(y) * m_width * 2;
    for (unsigned x = 0; x < m_width; ++x) {
      // Two neighbouring pixels share four bytes: Y0, U, Y1, V. For x = 3 the pair starts at byte
      // 4 and the pixel's own brightness is pair[2].
      const unsigned char* pair = row + (x & ~1u) * 2;
      m_pixels[static_cast<size_t>(y) * m_width + x] = YuvToRgb(pair[(x & 1) ? 2 : 0], pair[1], pair[3]);
    }
  }
  LumoraDeliverFrame(m_window, m_pixels.data(), static_cast<int>(m_width), static_cast<int>(m_height),
                     static_cast<int>(m_width * 4));
}

void CCameraTest::ReleaseBuffers() {
  for (const Buffer& buffer : m_buffers)
    munmap(buffer.start, buffer.length);
  m_buffers.clear();
}
