/*
 * Implements the window-message calls over one process-wide table from handles to targets, and the
 * clock, sleep and error calls over the standard library and errno. Posting runs the target's Post
 * under the table's shared lock, while unregistering takes that lock exclusively; this is what
 * lets a target be destroyed once its handle is removed. Sending only looks the target up under
 * the lock and calls it afterwards.
 */
#include "WinApi.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

namespace {

class CHandleRegistry {
public:
  HWND Add(IMessageTarget* target) {
    std::unique_lock lock(m_mutex);
    // Incremented before use, so the first id is 1 and 0 stays free for nullptr, meaning no
    // window.
    std::uintptr_t id = ++m_lastId;
    m_targets.emplace(id, target);
    return reinterpret_cast<HWND>(id);
  }

  void Remove(HWND hwnd) {
    // Waits until all shared holders, and so all running posts, have left.
    std::unique_lock lock(m_mutex);
    m_targets.erase(reinterpret_cast<std::uintptr_t>(hwnd));
  }

  // Moves the payload into the target's queue only when the target exists; otherwise the
  // caller's copy frees it, outside the lock.
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, CPostedPayload& payload) {
    // Shared, so several threads may be inside the same target's Post at once; the target must do
    // its own locking.
    std::shared_lock lock(m_mutex);
    IMessageTarget* target = FindLocked(hwnd);
    if (!target)
      return false;
    target->Post(msg, wParam, lParam, std::move(payload));
    return true;
  }

  IMessageTarget* Find(HWND hwnd) {
    std::shared_lock lock(m_mutex);
    return FindLocked(hwnd);
  }

  bool IsVisible(HWND hwnd) {
    std::shared_lock lock(m_mutex);
    IMessageTarget* target = FindLocked(hwnd);
    return target && target->IsVisible();
  }

private:
  IMessageTarget* FindLocked(HWND hwnd) const {
    auto it = m_targets.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == m_targets.end() ? nullptr : it->second;
  }

  std::shared_mutex m_mutex;
  std::uintptr_t m_lastId = 0;
  std::unordered_map<std::uintptr_t, IMessageTarget*> m_targets;
};

CHandleRegistry& Registry() {
  static CHandleRegistry registry;
  return registry;
}

}  // namespace

HWND RegisterMessageTarget(IMessageTarget* target) { return target ? Registry().Add(target) : nullptr; }

void UnregisterMessageTarget(HWND hwnd) {
  if (hwnd)
    Registry().Remove(hwnd);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CPostedPayload none;
  return hwnd && Registry().Post(hwnd, msg, wParam, lParam, none);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, CPostedPayload payload) {
  // Read before the payload is moved into the queue, after which Param() would give 0. The heap
  // address itself does not change with the move.
  LPARAM lParam = payload.Param();
  return hwnd && Registry().Post(hwnd, msg, wParam, lParam, payload);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sent messages run on the window's own thread, where the window cannot vanish
  // meanwhile; calling outside the lock lets the handler create or destroy windows.
  IMessageTarget* target = hwnd ? Registry().Find(hwnd) : nullptr;
  return target ? target->Send(msg, wParam, lParam) : 0;
}

bool IsWindow(HWND hwnd) { return hwnd && Registry().Find(hwnd) != nullptr; }

bool IsWindowVisible(HWND hwnd) { return hwnd && Registry().IsVisible(hwnd); }

DWORD GetTickCount() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // Keeps the low 32 bits. Unsigned subtraction still gives the right interval across one wrap:
  // from 0xFFFFFFFE to 3 is 5 ms.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetLastError() { return static_cast<DWORD>(errno); }

void SetLastError(DWORD error) { errno = static_cast<int>(error); }
