#pragma once
// The room's events about its members, its switches and its remote commands, as rows of the
// window's event table: who is in the room and with which devices, praise, the chat and
// voice switches, calls and invitations, the online count and the document servers.
#include "MsgPayload.h"
#include "WinTypes.h"

#include <functional>

class CClassEventHandler;
class ClassStudentDlg;
struct MemberRecord;

class CRoomEvents {
public:
  static constexpr DWORD kLogUploadPauseMs = 60000;

  explicit CRoomEvents(ClassStudentDlg& window);

  // Adds this class's rows to the table; event 37 keeps the row it had for the kinds it
  // does not take.
  void Register(CClassEventHandler& events);

  // The forced log upload that event 37 kind 10 asks for; tests count the calls.
  std::function<void()> uploadLogs;

private:
  void MemberJoined(const MemberRecord& member);
  void MemberLeft(const MemberRecord& member);
  void MemberList(const MsgPayload& payload);
  void MemberDetails(const MsgPayload& payload);
  void MemberFlag(const MsgPayload& payload);
  void OnlineCount(const MsgPayload& payload);
  void Praised(const MsgPayload& payload);
  void ChatSwitch(bool on);
  void CallAnswered(const MsgPayload& payload);
  void Invitation(int invited);
  // teacherAudioInteractLayout while on stage, with the student's microphone and camera as the room has them.
  void ShowStage();
  void ShowInteraction();
  bool RemoteCommand(const MsgPayload& payload);
  void DocServers(const MsgPayload& payload);
  void VoiceMode(bool on);
  void ShowDevices(const MemberRecord& member);
  // Puts the member's row into the member list (and the search's, when it matches).
  void ShowMember(const MemberRecord& member);
  void LogMember(const char* what, const MemberRecord& member);

  ClassStudentDlg& m_window;
  DWORD m_lastLogUpload = 0;
  bool m_logsUploaded = false;
};
