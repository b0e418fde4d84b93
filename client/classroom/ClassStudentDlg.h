#pragma once
// The classroom window: one per process. It shows the class, owns the class's dialogs,
// runs the class and music timers and the attendance reports, dispatches every message
// that reaches it from the engine, the user web service, the workers and its own dialogs,
// and leaves the class when it closes.
#include "CAttendanceReporter.h"
#include "CClassDialogs.h"
#include "CClassCommands.h"
#include "CClassChat.h"
#include "CClassMedia.h"
#include "CClassControls.h"
#include "CClassEventHandler.h"
#include "CClassWindowState.h"
#include "CDocumentRows.h"
#include "CMainCommandHandler.h"
#include "CRoomEvents.h"
#include "CVoiceMessage.h"
#include "CScheduleCommands.h"
#include "CWindowSnapshots.h"
#include "WindowImplBase.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

class CPelora;
class CTrayIcon;
class CWaitLoading;

class ClassStudentDlg : public WindowImplBase {
public:
  // Toolkit timers: the class timer on ctrlClassState, the music timer on btnPlayMusic.
  static constexpr UINT kClassTimer = 0;
  static constexpr UINT kClassTimerMs = 500;
  static constexpr UINT kMusicTimer = 2;
  static constexpr UINT kMusicTimerMs = 150;
  static constexpr DWORD kLoginTimeoutMs = 120000;
  static constexpr int kHandUpSeconds = 45;

  ClassStudentDlg();
  ~ClassStudentDlg() override;

  std::wstring GetSkinFile() override { return L"ClassStudentDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"ClassStudentDlg"; }
  CControlUI* CreateControl(const std::wstring& className) override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // Empties the window's class display, logs out of the room and, unless the window stays
  // for another account, closes the window (which ends the program).
  void LeaveClass(bool closeWindow = true);
  // Leaves the class and ends the program, once; the window closes with it.
  void EndProgram(bool closeWindow = true);
  // The desktop layout puts the teacher's video (16:9) where the whiteboard was.
  void SwitchLayout(bool desktop);
  // Shows the teacher's top message (TextFlow); an empty text hides the bar.
  void SetTopMessage(const std::string& textFlow);
  void UpdateTopMsgButton();
  // A notice over this window with the single button `okText`; `endsProgram` makes its
  // closing leave the class. Returns the box's window. While a box with the same text (and
  // the same ending) is open, that box comes to the front instead: a room may repeat a
  // notice without end.
  HWND ShowNotice(const std::wstring& text, int autoCloseSeconds, bool endsProgram = false,
                  const std::wstring& okText = L"确定");

  // A line of display markup at the end of the "all" chat list (system lines, praise,
  // gifts, refusals). Text from the network goes through AppendChatText, or is escaped
  // (CDisplayMarkup) before it becomes part of the markup.
  void AppendChatLine(const std::wstring& markup);
  // A line of plain text (UTF-8) at the end of the "all" chat list, never read as markup.
  void AppendChatText(const std::string& text);
  // The teacher's and the interacting student's video windows.
  void ShowTeacherVideo(bool show);
  void ShowStudentVideo(bool show);
  void ShowMsgTip(bool show);
  // The diagnostics dialog over the chat (the send steps open it for the diagnostic code).
  void OpenDiagnostics();

  CClassControls& Controls() { return m_controls; }
  CClassWindowState& State() { return m_state; }
  CWaitLoading& Loading() { return *m_loading; }
  CAttendanceReporter& Attendance() { return m_attendance; }
  CClassDialogs& Dialogs() { return m_dialogs; }
  CDocumentRows& Documents() { return m_documents; }
  CClassCommands& Commands() { return m_classCommands; }
  CVoiceMessage& Voice() { return m_voice; }
  CRoomEvents& RoomEvents() { return m_roomEvents; }
  CPelora* UserService() const { return m_pelora; }
  // Started without a class: the login window instead.
  void ShowLoginWindow() { m_schedule.ShowLogin(); }
  CScheduleCommands& Schedule() { return m_schedule; }
  CClassChat& Chat() { return m_chat; }
  CClassMedia& Media() { return m_media; }

private:
  void OnWindowInit();
  void OnClassTimer();
  void OnMusicTimer();
  void CountDownHandUp();
  void BlinkClassState();
  void PlaceSwitchTip();
  void CheckLoginTimeout();
  void ShowTeacherPlaceholder();
  void OnTrayNotify(LPARAM mouseMessage);
  void OnMenuCommand(WPARAM command);
  void SwitchAccount();
  void CreateTray();
  void CreateUserService();
  void DownloadClassControlFile();
  void ToggleMaximised();
  // Sizes the picture at the top of the right column (teacher video, or the board in the
  // desktop layout) to the column and the window's height.
  void FitRightColumn();
  void ShowMaximisedState(bool maximised);
  static void SetHeights(CControlUI* picture, CControlUI* holder, long holderHeight, long pictureHeight);
  void ResetClassDisplay();

  CClassControls m_controls;
  CClassWindowState m_state;
  CWaitLoading* m_loading = nullptr;  // owned by the control tree
  CClassDialogs m_dialogs;
  CMainCommandHandler m_commands;
  CClassEventHandler m_events;
  CDocumentRows m_documents;
  CClassCommands m_classCommands;
  CRoomEvents m_roomEvents;
  CVoiceMessage m_voice;
  CClassChat m_chat;
  CClassMedia m_media;
  CAttendanceReporter m_attendance;
  CScheduleCommands m_schedule;
  std::unique_ptr<CTrayIcon> m_tray;
  CWindowSnapshots m_snapshots;
  CPelora* m_pelora = nullptr;
  std::map<std::pair<std::wstring, bool>, HWND> m_notices;  // open boxes by text and ending
  bool m_exited = false;
  bool m_painted = false;
};
