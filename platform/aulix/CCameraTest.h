#pragma once
// Captures one V4L2 camera and delivers its frames to the frame sink of the window it is
// given; without a window the frames are only captured.
#include "AulixTypes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CCameraTest {
public:
  explicit CCameraTest(NativeWindow window) : m_window(window) {}
  ~CCameraTest();
  CCameraTest(const CCameraTest&) = delete;
  CCameraTest& operator=(const CCameraTest&) = delete;

  // `device` is a device path ("/dev/video0") or the card name a device reports.
  bool Open(const std::string& device);

  // The device path whose card name equals `name`, or "" when none.
  static std::string FindByName(const std::string& name);

private:
  struct Buffer {
    void* start = nullptr;
    size_t length = 0;
  };

  bool Configure();
  bool StartStreaming();
  void Run();
  void Draw(const unsigned char* yuyv);
  void ReleaseBuffers();

  const NativeWindow m_window;
  int m_fd = -1;
  unsigned m_width = 0;
  unsigned m_height = 0;
  std::vector<Buffer> m_buffers;
  std::vector<std::uint32_t> m_pixels;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
