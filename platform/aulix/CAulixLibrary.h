#pragma once
// Process-wide state behind the exports: the callbacks, the live sessions and tests, so
// that ReleaseLib can end whatever the host left open.
#include "AulixTypes.h"
#include "CCamMicTest.h"
#include "CRoomSession.h"

#include <memory>
#include <mutex>
#include <unordered_map>

class CAulixLibrary {
public:
  static CAulixLibrary& Instance();

  void Init(AulixLogCallback log, WebParamCallback webParams);
  // Gives a launch string from the room to the host's entry point.
  void HandLaunch(const std::string& launch);
  CRoomSession* AddSession(std::unique_ptr<CRoomSession> session);
  std::unique_ptr<CRoomSession> TakeSession(CClassRoom* room);
  CCamMicTest* AddTest(std::unique_ptr<CCamMicTest> test);
  std::unique_ptr<CCamMicTest> TakeTest(CCamMicTest* test);
  void ReleaseAll();

private:
  std::mutex m_mutex;
  WebParamCallback m_webParams = nullptr;
  std::unordered_map<CClassRoom*, std::unique_ptr<CRoomSession>> m_sessions;
  std::unordered_map<CCamMicTest*, std::unique_ptr<CCamMicTest>> m_tests;
};
