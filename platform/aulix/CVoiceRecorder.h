#pragma once
// Records one PulseAudio source into an MP3 file on its own thread.
#include "CPulseCapture.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct lame_global_struct;

class CVoiceRecorder {
public:
  // StartVoiceRecord results.
  static constexpr int kStarted = 0;
  static constexpr int kNoServer = 1;
  static constexpr int kNoSource = 2;
  static constexpr int kFileError = 3;
  static constexpr int kBusy = 4;

  CVoiceRecorder() = default;
  ~CVoiceRecorder();
  CVoiceRecorder(const CVoiceRecorder&) = delete;
  CVoiceRecorder& operator=(const CVoiceRecorder&) = delete;

  int Start(const std::string& source, const std::string& mp3Path);
  // Completes the file; no effect when nothing records.
  void Stop();

private:
  static constexpr int kSampleRate = 22050;

  bool OpenEncoder();
  void Run();
  void Finish();

  std::mutex m_control;  // Start and Stop from different threads never interleave
  CPulseCapture m_capture;
  lame_global_struct* m_lame = nullptr;
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
