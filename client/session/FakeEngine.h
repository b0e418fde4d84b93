#pragma once
// The engine's exports for tests: LoginClass hands out one FakeRoom and records its
// arguments; LogoutClass and ReleaseLib are counted.
#include "CClassRoom.h"
#include "WinTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class FakeRoom : public CClassRoom {
public:
  void EventDone(int event, MsgPayload*) override { eventsDone.push_back(event); }
  void SendChat(const std::string& textFlow, int) override { calls.push_back("chat " + textFlow); }
  void SetVideoWindow(const std::string&, NativeWindow) override {}
  bool PlaceVideo(NativeWindow, int, int, int, int) override { return false; }
  void SubmitAnswer(const std::string& type, const std::string& answer, const std::string& name) override {
    answers.push_back({type, answer, name});
  }
  bool FetchPageShapes(const std::string& pageKey) override {
    fetched.push_back(pageKey);
    return fetchSucceeds;
  }
  void DiagnosticRequest(int code) override { diagnostics.push_back(code); }
  void SetDocServers(const std::vector<DocServerRecord>& servers) override {
    if (onDocServers)
      onDocServers(servers);
  }
  void SetNetLine(int index, int automatic) override { netLines.push_back({index, automatic}); }
  void Praise(const std::string& teacher) override { calls.push_back("praise " + teacher); }
  void HandUp(bool raised) override {
    hands.push_back(raised);
    calls.push_back(raised ? "hand up" : "hand down");
  }
  void AnswerInvitation(bool accepted, int) override {
    invitations.push_back(accepted);
    calls.push_back(accepted ? "accept" : "refuse");
  }
  int StartVoiceRecord(const std::string& microphone, const std::string& path) override {
    calls.push_back("record " + microphone + " " + path);
    return recordResult;
  }
  // Completes the recording at once (WM_VOICE_RECORDED to the logged-in window).
  void StopVoiceRecord() override;
  // Empties what was recorded; the settings (fetchSucceeds, recordResult, onDocServers) stay.
  void ClearRecords();

  std::vector<std::string> fetched;
  std::vector<int> eventsDone;
  std::vector<bool> hands;
  std::vector<bool> invitations;
  std::vector<std::vector<std::string>> answers;  // type, answer, name
  std::vector<int> diagnostics;
  std::vector<std::pair<int, int>> netLines;  // index, automatic
  bool fetchSucceeds = true;
  // The student's actions, in order ("chat <TextFlow>", "praise <teacher>", "hand up", ...).
  std::vector<std::string> calls;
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
  // Empties the room's records and the logins, for a caller that logs in thousands of times.
  void ClearRecords();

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
    NativeWindow window = 0;  // where the camera's frames go
  };
  std::vector<DeviceTest> deviceTests;
};
