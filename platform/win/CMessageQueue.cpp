/*
 * Turns posted messages into a mutex-guarded FIFO: Post appends and wakes one waiter, while Pop
 * and TakeAll remove entries together with their payloads.
 */
#include "CMessageQueue.h"

#include "WinApi.h"

CMessageQueue::CMessageQueue() : m_hwnd(RegisterMessageTarget(this)) {}

// Unregistering waits for running posts, so none still touches the members when they are
// destroyed.
CMessageQueue::~CMessageQueue() { UnregisterMessageTarget(m_hwnd); }

void CMessageQueue::Post(UINT msg, WPARAM wParam, LPARAM lParam, CPostedPayload payload) {
  {
    std::lock_guard lock(m_mutex);
    m_messages.push_back({msg, wParam, lParam, std::move(payload)});
  }
  m_ready.notify_one();
}

LRESULT CMessageQueue::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only queues the message, so the 0 returned is no handler's result.
  Post(msg, wParam, lParam, {});
  return 0;
}

std::optional<QueuedMessage> CMessageQueue::Pop(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // The predicate catches messages queued before the wait and ignores spurious wakeups; a zero
  // timeout merely polls.
  if (!m_ready.wait_for(lock, timeout, [this] { return !m_messages.empty(); }))
    return std::nullopt;
  QueuedMessage message = std::move(m_messages.front());
  m_messages.pop_front();
  return message;
}

std::deque<QueuedMessage> CMessageQueue::TakeAll() {
  std::lock_guard lock(m_mutex);
  std::deque<QueuedMessage> taken;
  taken.swap(m_messages);
  return taken;
}
