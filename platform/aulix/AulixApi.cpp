/*
 * Turns the C calls of the host into engine objects and hands their ownership to CAulixLibrary.
 * Opening calls check their arguments, build a session or test and return a raw pointer that
 * serves as the handle; closing calls take the owner back out by that pointer, which ends the
 * object. A handle the library does not know is logged and otherwise ignored.
 */
#include "AulixApi.h"

#include "CAulixLibrary.h"
#include "CEngineLog.h"

namespace {

// A std::string must not be built from a null pointer, so null arguments become empty strings here
// and fail the later checks like empty ones.
std::string Text(const char* value) { return value ? value : ""; }

}  // namespace

AULIX_API void InitLibrary(const char* dataFolder, AulixLogCallback log, WebParamCallback webParams) {
  CAulixLibrary::Instance().Init(log, webParams);
  AULIX_INFO("InitLibrary", "engine ready, data folder %s", Text(dataFolder).c_str());
}

AULIX_API CClassRoom* LoginClass(const char* classId, const char* displayName, const char* userId, const char* role,
                                 const char* launch, HWND window, const char* roomAddresses, const char* chatAddress) {
  CLoginValues login{Text(classId), Text(displayName), Text(userId), Text(role), Text(launch), Text(chatAddress)};
  if (login.classId.empty() || login.userId.empty() || !window) {
    AULIX_ERROR("LoginClass", "missing class ID, user ID or window");
    return nullptr;
  }
  auto address = CRoomAddress::Parse(Text(roomAddresses));
  if (!address) {
    AULIX_ERROR("LoginClass", "bad room address: %s", Text(roomAddresses).c_str());
    return nullptr;
  }
  AULIX_INFO("LoginClass", "joining class %s as %s at %s:%d", login.classId.c_str(), login.userId.c_str(),
             address->host.c_str(), address->port);
  // The login values are moved away here, so the log line that uses them has to come before.
  auto session = std::make_unique<CRoomSession>(std::move(login), std::move(*address), window);
  // The session is registered before its thread starts, so it can already be found and ended by
  // the time it runs.
  CRoomSession* started = CAulixLibrary::Instance().AddSession(std::move(session));
  started->Start();
  return started;
}

AULIX_API void LogoutClass(CClassRoom** room) {
  if (!room || !*room)
    return;
  auto session = CAulixLibrary::Instance().TakeSession(*room);
  *room = nullptr;
  if (!session) {
    AULIX_WARN("LogoutClass", "not a session of this engine");
    return;
  }
  // The session was already taken out of the library, so the library's lock is not held while it
  // stops. The object itself is freed when this function returns.
  session->Stop();
  AULIX_INFO("LogoutClass", "left the class");
}

AULIX_API void ReleaseLib() {
  CAulixLibrary::Instance().ReleaseAll();
  AULIX_INFO("ReleaseLib", "engine released");
}

AULIX_API CCamMicTest* OpenCamMicTest(const char* device, int kind, NativeWindow renderWindow, HWND window) {
  auto test = std::make_unique<CCamMicTest>();
  bool opened = false;
  if (kind == kTestMicrophone) {
    test->microphone = std::make_unique<CMicLevelTest>(window);
    opened = test->microphone->Open(Text(device));
  } else if (kind == kTestCamera) {
    test->camera = std::make_unique<CCameraTest>(renderWindow);
    opened = test->camera->Open(Text(device));
  } else {
    AULIX_WARN("OpenCamMicTest", "unknown test kind %d", kind);
  }
  // A test that failed to open, or one of unknown kind, is never registered and is destroyed on
  // return.
  return opened ? CAulixLibrary::Instance().AddTest(std::move(test)) : nullptr;
}

AULIX_API void CloseCamMicTest(CCamMicTest** test) {
  if (!test || !*test)
    return;
  // The returned owner is a temporary, so the test is destroyed within this condition, before the
  // caller's handle is cleared.
  if (!CAulixLibrary::Instance().TakeTest(*test))
    AULIX_WARN("CloseCamMicTest", "not a test of this engine");
  *test = nullptr;
}
