/*
 * Implements the engine's exported functions without a network, so that tests can drive CData and
 * then inspect what reached the engine. Calls are recorded in one shared FakeEngine, and each
 * accepted login returns the same room inside it. Tests set switches such as refuseLogin or
 * launchDuringLogout beforehand. Recorded logins also supply the window that a finished voice
 * recording is posted to.
 */
#include "FakeEngine.h"

#include "AulixApi.h"
#include "CData.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <thread>

FakeEngine& FakeEngine::Get() {
  static FakeEngine engine;
  return engine;
}

void FakeRoom::StopVoiceRecord() {
  calls.push_back("stop recording");
  const auto& logins = FakeEngine::Get().logins;
  if (!logins.empty())
    PostMessage(logins.back().window, WM_VOICE_RECORDED, 0, 0);
}

void FakeRoom::ClearRecords() {
  fetched.clear();
  eventsDone.clear();
  hands.clear();
  invitations.clear();
  answers.clear();
  diagnostics.clear();
  netLines.clear();
  calls.clear();
}

// Leaves the logout and release counters, the device tests and the switches as they are.
void FakeEngine::ClearRecords() {
  room.ClearRecords();
  logins.clear();
}

AULIX_API CClassRoom* LoginClass(const char* classId, const char* displayName, const char* userId, const char* role,
                                 const char* launch, HWND window, const char* roomAddresses, const char* chatAddress) {
  FakeEngine& engine = FakeEngine::Get();
  engine.logins.push_back({classId, displayName, userId, role, launch, roomAddresses, chatAddress, window});
  return engine.refuseLogin ? nullptr : &engine.room;
}

AULIX_API void LogoutClass(CClassRoom** room) {
  FakeEngine& engine = FakeEngine::Get();
  if (!room) {
    ++engine.nullLogouts;
    return;
  }
  ++engine.logouts;
  // Joining makes the logout wait for the parse, so a caller holding the session lock would hang
  // here.
  if (!engine.launchDuringLogout.empty())
    std::thread([&engine] { CData::ParseWebParames(engine.launchDuringLogout.c_str()); }).join();
  *room = nullptr;
}

AULIX_API void ReleaseLib() { ++FakeEngine::Get().releases; }

// Device tests: a handle per opening, recorded with its arguments.
struct CCamMicTest {
  int id;
};

AULIX_API CCamMicTest* OpenCamMicTest(const char* device, int kind, NativeWindow window, HWND) {
  FakeEngine& engine = FakeEngine::Get();
  engine.deviceTests.push_back({device ? device : "", kind, true, window});
  // The id is an index into deviceTests, so entries must stay in place; closing only marks them.
  return new CCamMicTest{static_cast<int>(engine.deviceTests.size()) - 1};
}

AULIX_API void CloseCamMicTest(CCamMicTest** test) {
  if (!test || !*test)
    return;
  FakeEngine::Get().deviceTests[static_cast<size_t>((*test)->id)].open = false;
  delete *test;
  *test = nullptr;
}
