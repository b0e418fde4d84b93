#pragma once
// Exports of the classroom engine (libaulix.so). Plain C linkage; narrow strings are
// UTF-8. The client calls them on its GUI thread.
//
// Threads: the engine runs one network thread per room session and one thread per
// recording or device test. WM_CLASS_COMMAND, WM_MIC_LEVEL and WM_VOICE_RECORDED are posted from those
// threads, and the log and web-parameter callbacks are called from them.
#include "AulixTypes.h"
#include "CClassRoom.h"
#include "WinTypes.h"

#define AULIX_API extern "C" __attribute__((visibility("default")))

// Opaque handle of a running camera or microphone test.
struct CCamMicTest;

// Camera / microphone kinds of OpenCamMicTest.
constexpr int kTestMicrophone = 0;
constexpr int kTestCamera = 1;

// Prepares the engine. `dataFolder` is the client's data folder (the engine keeps nothing
// there today), `log` receives every log line (may be null: lines are dropped),
// `webParams` may be handed a later launch string (may be null). Call once before any
// other export; a second call only replaces the callbacks.
AULIX_API void InitLibrary(const char* dataFolder, AulixLogCallback log, WebParamCallback webParams);

// Joins a class. Connects to the room service's proxy address, the first of the three
// "host:port/path" entries of `roomAddresses` (joined by "|": proxy, media, document
// service), and logs in with the class ID, the user's display name, user ID and role.
// `launch` is the accepted launch string, `chatAddress` the chat server or "".
// Returns at once with the session; the outcome arrives as WM_CLASS_COMMAND posted to
// `window`: event 1 when the room accepted the login, event 0 with i0 = 0 or 1 and the
// reason when it refused; event 2 once whenever the connection drops or cannot be made
// (the engine reconnects with back-off, 0.2 s doubling up to 3 s, and posts event 1
// again). A refused login, or event 26, ends the session's connection for good.
// Returns null when the class ID, user ID or window is missing or the room address cannot
// be parsed. The session belongs to the engine: end it with LogoutClass.
AULIX_API CClassRoom* LoginClass(const char* classId, const char* displayName, const char* userId,
                                 const char* role, const char* launch, HWND window,
                                 const char* roomAddresses, const char* chatAddress);

// Leaves the class and destroys the session `*room` points at, then sets `*room` to null.
// Null or a null session: nothing happens. Waits for the session's thread to end, so no
// event of that session is posted after it returns.
AULIX_API void LogoutClass(CClassRoom** room);

// Ends every session and test and frees every payload still out. Call once at exit.
AULIX_API void ReleaseLib();

// Starts a device test. Microphone (kind 0): `device` names a PulseAudio source; its live
// level is posted as WM_MIC_LEVEL (wParam = level 0..kMicLevelScale, lParam =
// kMicLevelScale) to `window` about 20 times a second; `renderWindow` is ignored.
// Camera (kind 1): `device` is a V4L2 device path ("/dev/video0") or its card name; the
// frames are drawn into `renderWindow` when it is an X11 window on the current display.
// Returns null when the device cannot be opened (the reason is logged).
AULIX_API CCamMicTest* OpenCamMicTest(const char* device, int kind, NativeWindow renderWindow, HWND window);

// Stops the test `*test` points at, frees it and sets `*test` to null. Null: nothing happens.
// No level message of that test is posted after it returns.
AULIX_API void CloseCamMicTest(CCamMicTest** test);
