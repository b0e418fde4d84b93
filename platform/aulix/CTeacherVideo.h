#pragma once
// The teacher's video as the engine shows it (and in the same way the camera of a fellow
// student who interacts with the teacher): the room announces the camera's stream (event
// 27); while its sender is in the room with the camera on and the client has given a window
// for "tea" (or "stu"), a decoder thread takes the newest picture of the camera's Motion
// JPEG stream (CCameraFeed), decodes it (CJpegDecoder) and hands it to the frame sink of that
// window. A stream that stalls or ends makes the sink idle, so the client's picture behind
// the video shows, and is tried again a little later while the camera stays on.
//
// Threads: the room session's thread reports the room's state, the GUI thread gives and
// places the window; a watchdog thread of its own checks progress. All under one lock; the
// decoder thread only touches the feed and the sink.
#include "AulixTypes.h"
#include "CCameraFeed.h"

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CTeacherVideo {
public:
  static constexpr std::chrono::milliseconds kCheck{200};
  static constexpr std::chrono::milliseconds kStall{1500};
  static constexpr std::chrono::milliseconds kRetry{2000};

  // `whose` names the video in the log ("teacher", "student").
  explicit CTeacherVideo(const char* whose = "teacher");
  ~CTeacherVideo();
  CTeacherVideo(const CTeacherVideo&) = delete;
  CTeacherVideo& operator=(const CTeacherVideo&) = delete;

  void SetWindow(NativeWindow window);
  // Always false: the control that owns the window paints the frames in its own area.
  bool Place(NativeWindow window, int x, int y, int width, int height);
  // Event 27: the stream address, and whether the camera streams at all.
  void SetStream(const std::string& url, bool on);
  // Events 6, 7, 8 and 10 about the camera's sender: present in the room, camera on.
  void SetSender(bool present, bool camera);

  bool IsPlaying() const;
  bool IsShown() const;

private:
  bool Wanted() const;
  void Update();
  void Start();
  void Stop();
  void Show(bool show);
  void Watch();
  void Decode(CCameraFeed& feed, NativeWindow window) const;

  const char* const m_whose;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  NativeWindow m_window = 0;
  std::string m_url;
  bool m_streamOn = false;
  bool m_present = false;
  bool m_camera = false;
  bool m_shown = false;
  bool m_quit = false;
  std::unique_ptr<CCameraFeed> m_feed;  // while playing
  std::thread m_decoder;
  long long m_lastShown = 0;  // pictures the decoder took so far
  std::chrono::steady_clock::time_point m_lastProgress;
  std::chrono::steady_clock::time_point m_startedAt;
  std::thread m_watchdog;
};
