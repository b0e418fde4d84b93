#pragma once
// The one thread that drives every AsyncWinHttp transfer through libcurl's multi
// interface. Started on first use, stopped by the exit handlers of the process.
#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

class AsyncWinHttp;

// Tests point the downloader at their own certificate authority, shorten the stall
// limit of every transfer (SetStallLimits) and may send every transfer to one address
// (SetTestRoute); the program never changes these.
struct DownloadTestOptions {
  std::string caInfo;
  long lowSpeedSeconds = 30;
  // "host:port" every transfer connects to, whatever its address names; empty: none.
  std::string connectTo;
};
void SetDownloadTestOptions(const DownloadTestOptions& options);
DownloadTestOptions GetDownloadTestOptions();

class CDownloadThread {
public:
  static CDownloadThread& Instance();
  ~CDownloadThread();
  CDownloadThread(const CDownloadThread&) = delete;
  CDownloadThread& operator=(const CDownloadThread&) = delete;

  // Any thread. Takes the transfer (its session set up) or returns false when the
  // downloader cannot run; the caller then closes the transfer itself.
  bool Submit(AsyncWinHttp* transfer);
  // True when every transfer taken has run its completion, so whatever the completions
  // posted is in the windows' queues. Lets a window close without dropping such a message.
  bool Idle() const { return m_open.load() == 0; }

private:
  CDownloadThread();
  void Run();
  void Admit();
  AsyncWinHttp* TakeIncoming();
  void Reap();
  void AbortAll();
  void Finish(AsyncWinHttp* transfer, CURLcode result);

  // Transfers beyond this wait in the queue, so a burst of page requests neither opens
  // hundreds of sockets nor lets queued transfers run into their connect time-out.
  static constexpr std::size_t kMaxActive = 64;

  CURLM* m_multi = nullptr;
  std::mutex m_mutex;
  std::deque<AsyncWinHttp*> m_incoming;
  std::unordered_set<AsyncWinHttp*> m_active;  // downloader thread only
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_open{0};  // taken, completion not yet run
  std::thread m_thread;
};
