/*
 * Carries out the three SDK calls by first writing each one with its arguments to the shared
 * CallRecord and then acting on it. Opening and closing go to ClassroomWindow on the caller's
 * thread, while result codes taken from the environment reach the callback from a detached thread.
 * Settings are recorded and have no further effect here.
 */
#include "ClassInSDK.h"

#include "CallRecord.h"
#include "ClassroomWindow.h"

#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::vector<int32_t> ResultCodes() {
  const char* text = std::getenv("CLASSINSDK_RESULT_CODES");
  if (!text)
    return {0};
  std::vector<int32_t> codes;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    long code = std::strtol(item.c_str(), &end, 10);
    // strtol skips leading blanks and stops at the first character that is no digit. An item
    // without a number leaves end at its start and is dropped, so " 12 ,x,4" gives 12 and 4.
    if (end != item.c_str())
      codes.push_back(static_cast<int32_t>(code));
  }
  return codes;
}

}  // namespace

void openClassroom(const std::string& account, uint64_t schoolId, uint64_t courseId, uint64_t lessonId,
                   int32_t type, std::function<void(int32_t)> onResult) {
  CallRecord::Instance().Append({{"call", "openClassroom"},
                                 {"account", account},
                                 {"schoolId", schoolId},
                                 {"courseId", courseId},
                                 {"lessonId", lessonId},
                                 {"type", type}});
  ClassroomWindow::Open(courseId, lessonId);
  if (!onResult)
    return;
  // The codes are read on the calling thread, before the new one starts, so a later change of the
  // variable does not affect this request. Nothing joins the thread: whatever the callback refers
  // to must live until the last code is delivered.
  std::thread([codes = ResultCodes(), onResult = std::move(onResult)] {
    for (int32_t code : codes)
      onResult(code);
  }).detach();
}

void closeClassroom(bool isShowEvalPage) {
  CallRecord::Instance().Append({{"call", "closeClassroom"}, {"isShowEvalPage", isShowEvalPage}});
  ClassroomWindow::Close();
}

void setting(SdkSettings* settings) {
  if (!settings) {
    // Recorded as a JSON null, so that a test can tell this call from one with default settings.
    CallRecord::Instance().Append({{"call", "setting"}, {"settings", nullptr}});
    return;
  }
  CallRecord::Instance().Append({{"call", "setting"},
                                 {"langue", settings->langue},
                                 {"cameraMode", settings->cameraMode},
                                 {"videoMode", settings->videoMode},
                                 {"socketType", settings->socketType},
                                 {"isAdaptDpi", settings->isAdaptDpi},
                                 {"isRecordSystemSound", settings->isRecordSystemSound},
                                 {"isRecordDesktop", settings->isRecordDesktop},
                                 {"defaultSaveFilesPath", settings->defaultSaveFilesPath}});
}
