#pragma once
// Posts the live level of one PulseAudio source to a window until destroyed.
#include "CPulseCapture.h"
#include "WinTypes.h"

#include <atomic>
#include <string>
#include <thread>

class CMicLevelTest {
public:
  explicit CMicLevelTest(HWND window) : m_window(window) {}
  ~CMicLevelTest();
  CMicLevelTest(const CMicLevelTest&) = delete;
  CMicLevelTest& operator=(const CMicLevelTest&) = delete;

  bool Open(const std::string& source);

  // Peak of the samples scaled to 0..kMicLevelScale.
  static int Level(const std::int16_t* samples, size_t count);

private:
  void Run();

  const HWND m_window;
  CPulseCapture m_capture;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
