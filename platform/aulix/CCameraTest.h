#pragma once
// Captures one V4L2 camera and draws its frames into an X11 window when one is given and
// the display can be reached; without a window the frames are only captured.
#include "AulixTypes.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct xcb_connection_t;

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
  void ConnectDisplay();
  void Run();
  void Draw(const unsigned char* yuyv);
  void ReleaseBuffers();

  const NativeWindow m_window;
  int m_fd = -1;
  unsigned m_width = 0;
  unsigned m_height = 0;
  std::vector<Buffer> m_buffers;
  xcb_connection_t* m_display = nullptr;
  std::uint32_t m_gc = 0;
  std::vector<std::uint32_t> m_pixels;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
