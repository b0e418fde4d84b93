#pragma once
// Owns every WM_CLASS_COMMAND payload from posting until the window hands it back. One
// pool for the whole library, so a payload still queued when its session ends stays
// valid until EventDone or ReleaseLib.
#include "CEventPayload.h"

#include <memory>
#include <mutex>
#include <unordered_map>

class CPayloadPool {
public:
  static CPayloadPool& Instance();

  // Takes the payload and returns the address to post.
  MsgPayload* Adopt(std::unique_ptr<CEventPayload> payload);
  // Frees a payload handed out by Adopt; false when it is not one (or no longer).
  bool Release(const MsgPayload* payload);
  void Clear();
  size_t Outstanding();

private:
  std::mutex m_mutex;
  std::unordered_map<const MsgPayload*, std::unique_ptr<CEventPayload>> m_payloads;
};
