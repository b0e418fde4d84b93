#pragma once
// The Win32 calls the client is written against, over POSIX and the handle registry.
#include "CPostedPayload.h"
#include "IMessageTarget.h"
#include "WinTypes.h"

#include <memory>

// Gives `target` a new handle. Handles are never reused, so a stale handle can never
// reach a later window. The caller keeps ownership of the target.
HWND RegisterMessageTarget(IMessageTarget* target);

// Removes the handle. When this returns, no Post into the target is running and none
// will start, so the target may be destroyed.
void UnregisterMessageTarget(HWND hwnd);

// Any thread. Returns false when the window is gone. lParam is a plain value here; a
// message that carries something on the heap posts it with the overload below.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Any thread. Posts `payload` as lParam; the message owns it (see CPostedPayload), so
// neither the poster nor the handler frees it. Returns false, the payload already freed,
// when the window is gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, CPostedPayload payload);

template <class T>
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<T> payload) {
  return PostMessage(hwnd, msg, wParam, CPostedPayload(std::move(payload)));
}

// The window's own thread. Returns 0 when the window is gone.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);

// Milliseconds of a monotonic clock; wraps like its namesake after 49.7 days.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// The thread's last system error, which is errno here.
DWORD GetLastError();
void SetLastError(DWORD error);
