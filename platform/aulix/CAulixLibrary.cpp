/*
 * Owns the sessions and tests behind the handles given to the host, keyed by their own addresses.
 * Adding moves ownership in, taking moves it back to the caller, and a pointer is only looked up,
 * not dereferenced, so an unknown one simply yields null. One mutex guards both maps and the
 * launch callback, and it is released before callbacks run or objects are destroyed.
 */
#include "CAulixLibrary.h"

#include "CEngineLog.h"
#include "CPayloadPool.h"

CAulixLibrary& CAulixLibrary::Instance() {
  static CAulixLibrary library;
  return library;
}

void CAulixLibrary::Init(AulixLogCallback log, WebParamCallback webParams) {
  CEngineLog::SetCallback(log);
  std::lock_guard lock(m_mutex);
  m_webParams = webParams;
}

void CAulixLibrary::HandLaunch(const std::string& launch) {
  WebParamCallback webParams;
  {
    // Only the copy is made under the lock. The host's function may take long or lead back to this
    // object, and the mutex is not recursive.
    std::lock_guard lock(m_mutex);
    webParams = m_webParams;
  }
  if (!webParams) {
    AULIX_WARN("CAulixLibrary::HandLaunch", "launch string from the room but no entry point to take it");
    return;
  }
  bool accepted = webParams(launch.c_str());
  AULIX_INFO("CAulixLibrary::HandLaunch", "launch string handed to the host, %s", accepted ? "accepted" : "refused");
}

CRoomSession* CAulixLibrary::AddSession(std::unique_ptr<CRoomSession> session) {
  CRoomSession* added = session.get();
  std::lock_guard lock(m_mutex);
  m_sessions.emplace(added, std::move(session));
  return added;
}

std::unique_ptr<CRoomSession> CAulixLibrary::TakeSession(CClassRoom* room) {
  std::lock_guard lock(m_mutex);
  auto it = m_sessions.find(room);
  if (it == m_sessions.end())
    return nullptr;
  auto taken = std::move(it->second);
  m_sessions.erase(it);
  return taken;
}

CCamMicTest* CAulixLibrary::AddTest(std::unique_ptr<CCamMicTest> test) {
  CCamMicTest* added = test.get();
  std::lock_guard lock(m_mutex);
  m_tests.emplace(added, std::move(test));
  return added;
}

std::unique_ptr<CCamMicTest> CAulixLibrary::TakeTest(CCamMicTest* test) {
  std::lock_guard lock(m_mutex);
  auto it = m_tests.find(test);
  if (it == m_tests.end())
    return nullptr;
  auto taken = std::move(it->second);
  m_tests.erase(it);
  return taken;
}

void CAulixLibrary::ReleaseAll() {
  std::unordered_map<CClassRoom*, std::unique_ptr<CRoomSession>> sessions;
  std::unordered_map<CCamMicTest*, std::unique_ptr<CCamMicTest>> tests;
  {
    // Swapping empties the maps at once and lets the destructors run unlocked. A thread being
    // joined that waits for this mutex in HandLaunch would otherwise deadlock.
    std::lock_guard lock(m_mutex);
    sessions.swap(m_sessions);
    tests.swap(m_tests);
  }
  sessions.clear();  // each session stops its thread in its destructor
  tests.clear();
  // Cleared last, when the sessions and tests that might still have added payloads are gone.
  CPayloadPool::Instance().Clear();
}
