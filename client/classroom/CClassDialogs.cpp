/*
 * Shows and fills the classroom window's dialogs in response to room events, the student's quiz
 * answer and two toolbar buttons. RegisterRows ties room events to handlers here, and these pass
 * payload fields on to the dialog members. The quiz runs across two dialogs: the choice dialog
 * opens first, an answer opens the statistics dialog, and either one being open counts as a quiz
 * in progress. The selected network line is also passed to the room when the room event chose it.
 */
#include "CClassDialogs.h"

#include "CButtonUI.h"
#include "CClassEventHandler.h"
#include "CContainerUI.h"
#include "CData.h"
#include "CLabelUI.h"
#include "COptionUI.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"

#include <algorithm>
#include <string>

namespace {
constexpr SIZE kTitleBox{400, 30};
constexpr long kTitleSlack = 2;
constexpr int kQuizEndNoticeSeconds = 2;
constexpr long kTeacherInfoGap = 8;
}  // namespace

// Each event number holds one row, so registering the same number again elsewhere replaces the row
// set here. The rows capture this object by pointer, so it must live as long as the table can call
// them.
void CClassDialogs::RegisterRows(CClassEventHandler& events) {
  events.On(EV_QUIZ, [this](const MsgPayload& p) { Quiz(p); });
  events.On(EV_QUIZ_STATS, [this](const MsgPayload& p) { QuizStats(p); });
  events.On(EV_CLASS_INFO, [this](const MsgPayload& p) { ClassInfo(p); });
  events.On(EV_NET_LINES, [this](const MsgPayload& p) { m_networkSwitch.SetLineCount(p.i0); });
  for (int kind : {1, 3, 7})
    events.OnCommand(kind, [this](const MsgPayload& p) { DiagnosticText(p, false); });
  events.OnCommand(2, [this](const MsgPayload& p) { DiagnosticText(p, true); });
  events.OnCommand(11, [this](const MsgPayload& p) { NetLineFromRoom(p.i1); });
}

// A nonzero i1 starts a quiz and zero ends it. Starting closes the statistics first, so results of
// the previous quiz don't stay up beside the new question.
void CClassDialogs::Quiz(const MsgPayload& payload) {
  if (payload.i1) {
    m_answerStat.CloseDialog();
    m_chooseTest.Show(m_window.GetHWND(), payload.i0, payload.i2);
    return;
  }
  // An end event with neither quiz dialog open shows no notice. The test has to come before the
  // closes below, because QuizOpen reads the dialogs' own state.
  if (!QuizOpen())
    return;
  m_window.ShowNotice(L"回答时间已到~", kQuizEndNoticeSeconds);
  m_chooseTest.CloseDialog();
  m_answerStat.CloseDialog();
}

// Counts arriving before the statistics dialog is open are dropped; QuizAnswered is what opens it.
void CClassDialogs::QuizStats(const MsgPayload& payload) {
  if (!m_answerStat.IsOpen())
    return;
  m_answerStat.Update(CAnswerStatDlg::Counts{payload.i0, {payload.i1, payload.i2, payload.i3, payload.i4}});
}

// The flag and the statistics dialog don't depend on a room; without one the answer is just not
// submitted.
void CClassDialogs::QuizAnswered(const MsgPayload& answer) {
  m_window.State().quizAnswered = true;
  m_answerStat.Show(m_window.GetHWND(), answer.i0, answer.i1, answer.i2);
  CData& data = CData::Instance();
  if (CClassRoom* room = data.GetRoom())
    room->SubmitAnswer(std::to_string(answer.i1), answer.s0, data.GetDisplayName());
}

void CClassDialogs::ConnectionLost() {
  if (QuizOpen())
    m_window.ShowNotice(L"网络已断开，停止作答", 0);
  m_chooseTest.CloseDialog();
  m_answerStat.CloseDialog();
  m_window.State().quizAnswered = false;
}

// A nonzero i0 means lesson data, whose s0 is also the window's class title; zero means teacher
// data, which leaves the title alone.
void CClassDialogs::ClassInfo(const MsgPayload& payload) {
  if (payload.i0) {
    FitClassTitle(payload.s0);
    m_teacherInfo.SetLesson(payload.s0, payload.s1, payload.s2, payload.s3);
  } else {
    m_teacherInfo.SetTeacher(payload.s0, payload.s1, payload.s2);
  }
}

void CClassDialogs::FitClassTitle(const std::string& title) {
  CLabelUI* label = m_window.Controls().lblClassTitle;
  label->SetText(Utf8ToWide(title));
  // Measured within the title box: a longer title ends in an ellipsis there. Qt elides a
  // text drawn into a box exactly its advance wide, hence the pixel to spare.
  long width = label->MeasureText(kTitleBox.cx).cx + kTitleSlack;
  // A measured width of 120 gives 122, while 399 gives 401 and is cut to 400.
  label->SetFixedWidth(std::clamp(width, 1L, kTitleBox.cx));
}

void CClassDialogs::DiagnosticText(const MsgPayload& payload, bool basic) {
  if (!m_advancedDebug.IsOpen())
    return;
  if (basic)
    m_advancedDebug.SetBasicInfo(payload.s1, payload.s2, payload.s3);
  m_advancedDebug.SetDiagnosticText(payload.s0);
}

void CClassDialogs::NetLineFromRoom(int line) {
  m_networkSwitch.SelectLine(line);
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SetNetLine(line, 0);
}

void CClassDialogs::SelectNetLine(int line) { m_networkSwitch.SelectLine(line); }

bool CClassDialogs::OnClick(CControlUI* sender) {
  CClassControls& c = m_window.Controls();
  if (sender == c.btnTeacherInfo) {
    ToggleTeacherInfo();
    return true;
  }
  if (sender == c.btnNetworkSwitch) {
    OpenNetworkSwitch();
    return true;
  }
  return false;
}

void CClassDialogs::ToggleTeacherInfo() {
  // The option flips itself after this click: selected ends up meaning "open".
  CClassControls& c = m_window.Controls();
  if (m_teacherInfo.IsOpen()) {
    m_teacherInfo.CloseDialog();
    // Set to the opposite of the wanted state, since the flip after the click turns true into
    // false.
    c.btnTeacherInfo->Selected(true, false);
    return;
  }
  // A close from elsewhere has no click to flip the option, so the callback sets the final state
  // itself.
  m_teacherInfo.SetOnClosed([&c] { c.btnTeacherInfo->Selected(false, false); });
  // Beside the content: the dialog's right edge a gap left of the teacher's column.
  const RECT& column = c.teacherLayout->GetPos();
  // With column.left at 1000 and a dialog 300 wide, x is 1000 - 8 - 300 - 15 = 677.
  POINT point{column.left - kTeacherInfoGap - CTeacherInfoDlg::kSize.cx - 15, column.top - 10};
  m_teacherInfo.Show(m_window.GetHWND(), point);
  c.btnTeacherInfo->Selected(false, false);
}

void CClassDialogs::OpenNetworkSwitch() {
  const RECT& button = m_window.Controls().btnNetworkSwitch->GetPos();
  m_networkSwitch.Show(m_window.GetHWND(), m_window.ClientToScreen(POINT{button.right, button.bottom}));
}

void CClassDialogs::OpenDiagnostics() { m_advancedDebug.Show(m_window.GetHWND()); }

void CClassDialogs::CloseAll() {
  for (CToolDialog* dialog : std::initializer_list<CToolDialog*>{&m_chooseTest, &m_answerStat, &m_teacherInfo,
                                                                &m_networkSwitch, &m_advancedDebug})
    dialog->CloseDialog();
}
