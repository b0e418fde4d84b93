#pragma once
#include "CPostedPayload.h"
#include "WinTypes.h"

// What a window registers under its handle. The window toolkit supplies the Qt-backed
// target; tests use CMessageQueue.
class IMessageTarget {
public:
  virtual ~IMessageTarget() = default;

  // Any thread. Must only enqueue and return: it runs under the handle registry's
  // read lock, so it may not create, destroy or look up windows. The queue entry keeps
  // `payload` (empty for a plain lParam) until the message is handled or dropped.
  virtual void Post(UINT msg, WPARAM wParam, LPARAM lParam, CPostedPayload payload) = 0;

  // The window's own thread; handles the message at once.
  virtual LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  virtual bool IsVisible() const { return false; }
};
