#pragma once
// A plain message target: a thread-safe FIFO that a consumer thread drains. Tests and
// windowless components use it where a toolkit window would stand.
#include "IMessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Holds the message's payload, if it carries one, for as long as the entry lives.
struct QueuedMessage {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CPostedPayload payload;
};

class CMessageQueue : public IMessageTarget {
public:
  // Registers itself; the handle is valid until destruction.
  CMessageQueue();
  ~CMessageQueue() override;
  CMessageQueue(const CMessageQueue&) = delete;
  CMessageQueue& operator=(const CMessageQueue&) = delete;

  HWND Handle() const { return m_hwnd; }

  void Post(UINT msg, WPARAM wParam, LPARAM lParam, CPostedPayload payload) override;
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool IsVisible() const override { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }

  // Waits up to `timeout` for the next message.
  std::optional<QueuedMessage> Pop(std::chrono::milliseconds timeout);
  // Takes every message queued now, without waiting.
  std::deque<QueuedMessage> TakeAll();

private:
  HWND m_hwnd = nullptr;
  bool m_visible = false;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<QueuedMessage> m_messages;
};
