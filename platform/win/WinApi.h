#pragma once
// The Win32 calls the client is written against, over POSIX and the handle registry.
#include "IMessageTarget.h"
#include "WinTypes.h"

// Gives `target` a new handle. Handles are never reused, so a stale handle can never
// reach a later window. The caller keeps ownership of the target.
HWND RegisterMessageTarget(IMessageTarget* target);

// Removes the handle. When this returns, no Post into the target is running and none
// will start, so the target may be destroyed.
void UnregisterMessageTarget(HWND hwnd);

// Any thread. Returns false and takes nothing when the window is gone: the poster then
// still owns whatever lParam points to and must release it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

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
