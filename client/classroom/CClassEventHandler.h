#pragma once
// The room's events (WM_CLASS_COMMAND 0 to 50) and the user web service's results
// (WM_USER_COMMAND 0 to 8) as the classroom window handles them. One table for each:
// every part of the window registers the rows it owns; every payload is handed back.
#include "CScreenSaverInhibitor.h"
#include "MsgPayload.h"
#include "UserPayload.h"
#include "WinTypes.h"

#include <array>
#include <functional>

class ClassStudentDlg;

class CClassEventHandler {
public:
  using EventRow = std::function<void(const MsgPayload&)>;
  using UserRow = std::function<void(const UserPayload&)>;
  using UserErrorRow = std::function<void(WPARAM command, const UserPayload&)>;

  explicit CClassEventHandler(ClassStudentDlg& window);

  // Registers (or replaces) what event `event` does; numbers past the table are refused.
  bool On(WPARAM event, EventRow row);
  // Event 37 carries several commands, owned by different parts of the window: registers
  // (or replaces) what its kind `kind` (i0) does; kinds past the table are refused.
  bool OnCommand(int kind, EventRow row);
  bool OnUser(WPARAM command, UserRow row);
  // What a result reporting an error does (after the "task" line), for every command.
  void OnUserError(UserErrorRow row) { m_userError = std::move(row); }

  // Logs, handles, then hands the payload back to the room session (when there is one).
  void OnClassCommand(WPARAM event, MsgPayload* payload);
  // Logs, handles, then hands the payload back to the user web service.
  void OnUserCommand(WPARAM command, UserPayload* payload);

  static constexpr WPARAM kLastEvent = 50;
  static constexpr WPARAM kLastUserCommand = 8;
  static constexpr int kLastCommandKind = 15;

private:
  void RegisterWindowRows();
  void Command(const MsgPayload& payload);
  void LoginNotice(const MsgPayload& payload);
  void RoomEntered();
  void ConnectionLost();
  void LiveMode(int mode);
  void ClassState(const std::string& state);
  void Removed(const MsgPayload& payload);
  void ResetClass(const MsgPayload& payload);
  void StartLoading(const wchar_t* frameStem);

  ClassStudentDlg& m_window;
  std::array<EventRow, kLastEvent + 1> m_events;
  std::array<UserRow, kLastUserCommand + 1> m_userRows;
  std::array<EventRow, kLastCommandKind + 1> m_commandKinds;
  UserErrorRow m_userError;
  HWND m_noticeBox = nullptr;  // the one box that engine notices share
  // Held while the class is on (live or in its break), through the desktop's own service.
  CScreenSaverInhibitor m_screenSaver;
};
