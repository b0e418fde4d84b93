#pragma once
// The engine's exports for tests: LoginClass hands out one FakeRoom and records its
// arguments; LogoutClass and ReleaseLib are counted.
#include "CClassRoom.h"
#include "WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class FakeRoom : public CClassRoom {
public:
  void EventDone(int event, MsgPayload*) override { doneEvents.push_back(event); }
  void SendChat(const std::string& textFlow, int) override { calls.push_back("chat " + textFlow); }
  void SetVideoWindow(const std::string&, NativeWindow) override {}
  bool PlaceVideo(NativeWindow, int, int, int, int) override { return false; }
  void SubmitAnswer(const std::string&, const std::string&, const std::string&) override {}
  bool FetchPageShapes(const std::string& pageKey) override {
    fetched.push_back(pageKey);
    return fetchSucceeds;
  }
  void DiagnosticRequest(int) override {}
  void SetDocServers(const std::vector<DocServerRecord>& servers) override {
    if (onDocServers)
      onDocServers(servers);
  }
  void SetNetLine(int, int) override {}
  void Praise(const std::string& teacher) override { calls.push_back("praise " + teacher); }
  void HandUp(bool raised) override { calls.push_back(raised ? "hand up" : "hand down"); }
  void AnswerInvitation(bool accepted, int) override { calls.push_back(accepted ? "accept" : "refuse"); }
  int StartVoiceRecord(const std::string& microphone, const std::string& path) override {
    calls.push_back("record " + microphone + " " + path);
    return recordResult;
  }
  void StopVoiceRecord() override { calls.push_back("stop recording"); }

  std::vector<std::string> fetched;
  bool fetchSucceeds = true;
  // The student's actions, in order ("chat <TextFlow>", "praise <teacher>", "hand up", ...).
  std::vector<std::string> calls;
  std::vector<int> doneEvents;
  int recordResult = 0;
  // Called on the thread that hands the document servers over.
  std::function<void(const std::vector<DocServerRecord>&)> onDocServers;
};

struct FakeEngine {
  struct Login {
    std::string classId, displayName, userId, role, launch, rooms, chat;
    HWND window = nullptr;
  };

  static FakeEngine& Get();

  FakeRoom room;
  bool refuseLogin = false;
  // When set, LogoutClass waits for a thread that hands this launch string to the host.
  std::string launchDuringLogout;
  std::vector<Login> logins;
  int logouts = 0;
  int nullLogouts = 0;
  int releases = 0;
  struct DeviceTest {
    std::string device;
    int kind = 0;
    bool open = false;
  };
  std::vector<DeviceTest> deviceTests;
};
