#include "FakeEngine.h"

#include "AulixApi.h"

FakeEngine& FakeEngine::Get() {
  static FakeEngine engine;
  return engine;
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
  *room = nullptr;
}

AULIX_API void ReleaseLib() { ++FakeEngine::Get().releases; }
