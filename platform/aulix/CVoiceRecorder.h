#pragma once
// Records one PulseAudio source into an MP3 file on its own thread.
#include "CPulseCapture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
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

  // `finished` is called on the recording thread once a stopped recording's file is closed.
  explicit CVoiceRecorder(std::function<void()> finished = {});
  ~CVoiceRecorder();
  CVoiceRecorder(const CVoiceRecorder&) = delete;
  CVoiceRecorder& operator=(const CVoiceRecorder&) = delete;

  // A released recording still completing its file gets a moment before kBusy.
  int Start(const std::string& source, const std::string& mp3Path);
  // Ends the recording at the time held since Start and returns at once: the sound server
  // delivers what was said late (in bursts of up to seconds), so the thread keeps reading
  // until the file holds that time, then completes it. No effect when nothing records.
  void Stop();
  // Ends any recording after the read under way, waits for its thread and tells nobody.
  void Abandon();

private:
  static constexpr int kSampleRate = 22050;
  static constexpr long long kUnbounded = -1;
  // How long a new recording waits for the last one to complete its file.
  static constexpr std::chrono::milliseconds kCompletionGrace{500};

  bool OpenEncoder();
  void Run();
  // Samples of the time held from Start to `now`.
  long long HeldSamples(std::chrono::steady_clock::time_point now) const;
  bool Encode(const std::int16_t* samples, size_t count);
  void Finish();
  void Tell();

  std::mutex m_control;  // Start and Stop from different threads never interleave
  std::condition_variable m_changed;  // stopped, or the thread ended
  const std::function<void()> m_finished;
  CPulseCapture m_capture;
  lame_global_struct* m_lame = nullptr;
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::chrono::steady_clock::time_point m_started;
  std::atomic<long long> m_keepSamples{kUnbounded};  // set by Stop
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_quiet{false};  // the owner is going away: nobody to tell
  std::thread m_thread;
};
