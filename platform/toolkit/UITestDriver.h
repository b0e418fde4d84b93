#pragma once
// Drives toolkit windows from tests: real Qt input events delivered to the window (the same
// path as a user's input), event pumping until a condition holds, and PNG snapshots.
#include "UIDefs.h"

#include <functional>
#include <string>

class CControlUI;
class CWindowWnd;
class QImage;

namespace uitest {

// Centre of a control in its window's client coordinates, once pending layout is done.
POINT CenterOf(CControlUI* control);
// The window a control is shown in, or null.
CWindowWnd* WindowOf(CControlUI* control);

void MouseMove(CWindowWnd& window, POINT pt);
void MouseDown(CWindowWnd& window, POINT pt, bool right = false);
void MouseUp(CWindowWnd& window, POINT pt, bool right = false);
// Press, release, double-click press and release with the left button, as Qt delivers them.
void DoubleClick(CWindowWnd& window, POINT pt);
void Wheel(CWindowWnd& window, POINT pt, int delta);
// Move, press and release at the control's centre (or at `offset` from its top-left).
bool Click(CControlUI* control);
bool ClickAt(CControlUI* control, POINT offset);
// A key by its VK_* code (letters and digits as 'A'..'Z', '0'..'9'), with MK_SHIFT and
// MK_CONTROL in `keyState`.
void PressKey(CWindowWnd& window, WPARAM vk, unsigned keyState = 0);
// Typed text, as an input method commits it.
void TypeText(CWindowWnd& window, const std::wstring& text);

// Processes events until `condition` holds or `timeoutMs` passes; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
// Processes the events pending now (posted messages, deferred deletes, paints).
void PumpPending();
// Stops or resumes painting a window: while stopped, events are handled as ever but nothing
// is drawn; resuming repaints the whole window at the next pump.
void SetPainting(CWindowWnd& window, bool paint);
// The same for every toolkit window open now (boxes and dialogs as well) and every one shown
// until it is called again.
void SetPaintingOfAll(bool paint);
// Destroys every toolkit window shown but `keep` (boxes, dialogs), without the answers their
// buttons would give. Hidden ones stay, as dialogs that a program hides to show again.
void DestroyShownWindowsBut(CWindowWnd& keep);
// Renders the window as it would appear and writes a PNG.
bool SaveWindowPng(CWindowWnd& window, const std::string& path);
// The same picture in memory (32-bit RGB, device pixels); null without a window.
QImage GrabWindow(CWindowWnd& window);

}  // namespace uitest
