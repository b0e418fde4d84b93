#pragma once
// One joined class: a connection to the room service on its own thread that turns room
// lines into posted events, reconnects after losses, and carries the student's actions
// back to the room.
#include "CClassRoom.h"
#include "CLineReader.h"
#include "CRoomAddress.h"
#include "CTeacherVideo.h"
#include "CVoiceRecorder.h"
#include "MemberRecord.h"
#include "WinTypes.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct CLoginValues {
  std::string classId;
  std::string displayName;
  std::string userId;
  std::string role;
  std::string launch;
  std::string chatAddress;
};

class CRoomSession : public CClassRoom {
public:
  // Longest room line the engine accepts; a longer one is skipped up to its end.
  static constexpr size_t kMaxLine = 1 << 20;

  CRoomSession(CLoginValues login, CRoomAddress address, HWND window);
  ~CRoomSession() override;
  CRoomSession(const CRoomSession&) = delete;
  CRoomSession& operator=(const CRoomSession&) = delete;

  void Start();
  // Says goodbye to the room and ends the thread; no event is posted after it returns.
  void Stop();

  void EventDone(int event, MsgPayload* payload) override;
  void SendChat(const std::string& textFlow, int flags) override;
  void SetVideoWindow(const std::string& who, NativeWindow window) override;
  bool PlaceVideo(NativeWindow window, int x, int y, int width, int height) override;
  void SubmitAnswer(const std::string& type, const std::string& answer, const std::string& name) override;
  bool FetchPageShapes(const std::string& pageKey) override;
  void DiagnosticRequest(int code) override;
  void SetDocServers(const std::vector<DocServerRecord>& servers) override;
  void SetNetLine(int index, int automatic) override;
  void Praise(const std::string& teacherUserId) override;
  void HandUp(bool raised) override;
  void AnswerInvitation(bool accepted, int reserved) override;
  int StartVoiceRecord(const std::string& microphone, const std::string& mp3Path) override;
  void StopVoiceRecord() override;

private:
  friend struct CRoomSessionProbe;  // the line framing fuzz target reads through ReadSome
  enum class Outcome { Lost, Ended, Stopped };

  void Run();
  int Connect();
  Outcome Serve(int fd);
  bool ReadSome(int fd, Outcome& outcome);
  bool WriteSome(int fd);
  void HandleLine(std::string_view line, Outcome& outcome);
  void PostEvent(std::string_view line);
  // What the teacher's video needs to know of a room event.
  void WatchTeacher(int event, const MsgPayload& payload);
  void WatchStudent(const MemberRecord& member, bool present);
  void PostLocal(int event);
  bool Queue(std::string line, bool onlyWhenLoggedIn = true);
  std::string LoginLine() const;
  void Wake();
  bool WaitStop(std::chrono::milliseconds delay);

  const CLoginValues m_login;
  const CRoomAddress m_address;
  const HWND m_window;
  int m_wake = -1;  // eventfd: new output or stop
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_loggedIn{false};
  bool m_refused = false;  // room refused the login or sent us out: stop reconnecting
  CLineReader m_reader{kMaxLine};
  std::mutex m_outMutex;
  std::deque<std::string> m_out;
  size_t m_outOffset = 0;  // bytes of m_out.front() already written
  CVoiceRecorder m_recorder;
  CTeacherVideo m_teacherVideo;
  // A fellow student who interacts with the teacher with the camera on (one at a time).
  CTeacherVideo m_studentVideo{"student"};
  std::string m_studentKey;  // room thread only
  std::thread m_thread;
};
