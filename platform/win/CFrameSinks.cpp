/*
 * Maps integer handles to shared sinks in one process-wide table and passes frames and idle
 * notices on to the sink a handle names. The table's mutex is held only to look up or change an
 * entry: Find hands out a shared_ptr copy, so a sink's own methods run unlocked and may themselves
 * register or unregister.
 */
#include "CFrameSinks.h"

#include <mutex>
#include <unordered_map>

namespace {

struct SinkRegistry {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<IFrameSink>> sinks;
  // Far from small numbers, so a stray integer is unlikely to name a sink.
  std::uintptr_t next = 0x7E000001;
};

SinkRegistry& TheSinkRegistry() {
  static SinkRegistry registry;
  return registry;
}

}  // namespace

std::uintptr_t CFrameSinks::Register(std::shared_ptr<IFrameSink> sink) {
  SinkRegistry& r = TheSinkRegistry();
  std::lock_guard guard(r.lock);
  std::uintptr_t handle = r.next++;
  r.sinks.emplace(handle, std::move(sink));
  return handle;
}

void CFrameSinks::Unregister(std::uintptr_t handle) {
  // Declared before the guard so that it is destroyed after it: a sink destructor that calls back
  // into this class then finds the mutex free.
  std::shared_ptr<IFrameSink> gone;  // released outside the lock
  SinkRegistry& r = TheSinkRegistry();
  std::lock_guard guard(r.lock);
  if (auto it = r.sinks.find(handle); it != r.sinks.end()) {
    gone = std::move(it->second);
    r.sinks.erase(it);
  }
}

std::shared_ptr<IFrameSink> CFrameSinks::Find(std::uintptr_t handle) {
  SinkRegistry& r = TheSinkRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.sinks.find(handle);
  return it == r.sinks.end() ? nullptr : it->second;
}

void LumoraDeliverFrame(std::uintptr_t handle, const std::uint32_t* pixels, int width, int height, int pitchBytes) {
  // The local shared_ptr keeps the sink alive through the call, even if another thread unregisters
  // it meanwhile.
  if (auto sink = CFrameSinks::Find(handle))
    sink->OnFrame(pixels, width, height, pitchBytes);
}

void LumoraFramesIdle(std::uintptr_t handle) {
  if (auto sink = CFrameSinks::Find(handle))
    sink->OnIdle();
}
