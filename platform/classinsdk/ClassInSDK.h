#pragma once
// Our stand-in for the outside classroom SDK that the bridge `vistrel` loads. Only the three
// calls and the settings record bind; both sides must be built with the same toolchain, since
// standard library types cross the boundary.
//
// The stand-in exists so that the bridge can be run and tested without the vendor's SDK:
// - every call is appended as one JSON line to the file named by CLASSINSDK_RECORD_FILE
//   (nothing is recorded when it is unset);
// - an opened classroom shows a titled top-level window, closed again by closeClassroom;
// - the result callback of openClassroom is called from a thread of the SDK's own with each
//   code of CLASSINSDK_RESULT_CODES in order (comma-separated integers; unset: one 0; set
//   but empty: no call at all).
#include <cstdint>
#include <functional>
#include <string>

#define CLASSINSDK_EXPORT __attribute__((visibility("default")))

// Settings the SDK applies to the next classroom; passed by address to setting().
struct SdkSettings {
  int32_t langue = 0;
  int32_t cameraMode = 0;
  int32_t videoMode = 0;
  int32_t socketType = 1;
  bool isAdaptDpi = true;
  bool isRecordSystemSound = false;
  bool isRecordDesktop = false;
  std::string defaultSaveFilesPath;  // UTF-8
};

extern "C" {

// Opens the classroom `lessonId` of `courseId` at `schoolId` for `account`. Call it on the
// thread that owns the application object: the classroom window is created there. The SDK
// keeps `onResult` and calls it zero or more times, on a thread of its own, with result codes
// for this request. A classroom still open is closed first.
CLASSINSDK_EXPORT void openClassroom(const std::string& account, uint64_t schoolId, uint64_t courseId,
                                     uint64_t lessonId, int32_t type, std::function<void(int32_t)> onResult);

// Closes the open classroom (if any); `isShowEvalPage` asks for the evaluation page first.
// Call it on the thread that owns the application object.
CLASSINSDK_EXPORT void closeClassroom(bool isShowEvalPage);

// Applies `settings` (read during the call, not kept). A null pointer is recorded and ignored.
CLASSINSDK_EXPORT void setting(SdkSettings* settings);

}
