#pragma once
// The classroom window's quiz and information dialogs: created with the window, shown on
// demand, filled by the room's events (quiz 17, statistics 18, class and teacher 19,
// diagnostics 37, network lines 39), and the window's answers to them (WM_MAIN_COMMAND 1,
// the teacher information and network line buttons).
#include "CAdvancedDebugDlg.h"
#include "CAnswerStatDlg.h"
#include "CChooseTestDlg.h"
#include "CNetworkSwitchDlg.h"
#include "CTeacherInfoDlg.h"
#include "MsgPayload.h"

class CClassEventHandler;
class CControlUI;
class ClassStudentDlg;

class CClassDialogs {
public:
  explicit CClassDialogs(ClassStudentDlg& window) : m_window(window) {}

  // Registers the room event rows the dialogs own.
  void RegisterRows(CClassEventHandler& events);
  // True when `sender` is a button of the dialogs (btnTeacherInfo, btnNetworkSwitch).
  bool OnClick(CControlUI* sender);

  // WM_MAIN_COMMAND 1: the student answered the quiz.
  void QuizAnswered(const MsgPayload& answer);
  // The room connection is gone: the quiz cannot be answered any more.
  void ConnectionLost();
  // The line in use, as the room or the stored setting has it.
  void SelectNetLine(int line);
  void OpenDiagnostics();
  void CloseAll();

  CChooseTestDlg& ChooseTest() { return m_chooseTest; }
  CAnswerStatDlg& AnswerStat() { return m_answerStat; }
  CTeacherInfoDlg& TeacherInfo() { return m_teacherInfo; }
  CNetworkSwitchDlg& NetworkSwitch() { return m_networkSwitch; }
  CAdvancedDebugDlg& AdvancedDebug() { return m_advancedDebug; }

private:
  void Quiz(const MsgPayload& payload);
  void QuizStats(const MsgPayload& payload);
  void ClassInfo(const MsgPayload& payload);
  void DiagnosticText(const MsgPayload& payload, bool basic);
  void NetLineFromRoom(int line);
  void ToggleTeacherInfo();
  void OpenNetworkSwitch();
  void FitClassTitle(const std::string& title);
  bool QuizOpen() const { return m_chooseTest.IsOpen() || m_answerStat.IsOpen(); }

  ClassStudentDlg& m_window;
  CChooseTestDlg m_chooseTest;
  CAnswerStatDlg m_answerStat;
  CTeacherInfoDlg m_teacherInfo;
  CNetworkSwitchDlg m_networkSwitch;
  CAdvancedDebugDlg m_advancedDebug;
};
