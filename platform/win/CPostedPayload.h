#pragma once
// What a posted message carries on the heap, in lParam. The message owns it from the post
// on and frees it exactly once: after the window has handled it, with the message when the
// window goes before handling it, or at once when there is no window to post to. A handler
// reads it through lParam during the call; whatever it keeps, it copies or moves out.
#include "WinTypes.h"

#include <memory>

class CPostedPayload {
public:
  CPostedPayload() = default;

  template <class T>
  explicit CPostedPayload(std::unique_ptr<T> payload)
      : m_payload(payload.release(), [](void* p) { delete static_cast<T*>(p); }) {}

  LPARAM Param() const { return reinterpret_cast<LPARAM>(m_payload.get()); }

private:
  static void Keep(void*) {}

  std::unique_ptr<void, void (*)(void*)> m_payload{nullptr, Keep};
};
