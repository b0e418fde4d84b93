/*
 * OnMediaEnd appends under a mutex and then stores the new size in an atomic, so a test can poll
 * Calls() without locking while a player thread reports. The lists are handed out as copies.
 */
#pragma once
// An end-of-media listener that records its calls and the threads they came on.
#include "Cinevo.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace cinevotest {

class RecordingListener : public MediaEvent {
public:
  void OnMediaEnd(int code) override {
    std::lock_guard lock(m_mutex);
    m_codes.push_back(code);
    m_threads.push_back(std::this_thread::get_id());
    // Stored last, so a count that has been seen is backed by entries in both lists.
    m_calls = static_cast<int>(m_codes.size());
  }
  int Calls() const { return m_calls; }
  std::vector<int> Codes() {
    std::lock_guard lock(m_mutex);
    return m_codes;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(m_mutex);
    return m_threads;
  }

private:
  std::mutex m_mutex;
  std::vector<int> m_codes;
  std::vector<std::thread::id> m_threads;
  std::atomic<int> m_calls{0};
};

}  // namespace cinevotest
