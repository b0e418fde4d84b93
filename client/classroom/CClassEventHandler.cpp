/*
 * Dispatches numbered room events and user service results through tables of callbacks, and
 * handles the window's own events such as login, live mode, class state and removal. The
 * constructor fills in the window's rows; other parts add theirs through On, OnCommand and OnUser.
 * A message is logged, run through its row if there is one, and then its payload goes back to the
 * room or service it came from. EV_COMMAND takes a second step through a table indexed by the
 * payload's i0.
 */
#include "CClassEventHandler.h"

#include "CData.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "CPelora.h"
#include "CSettings.h"
#include "CUserListCtrl.h"
#include "CWaitLoading.h"
#include "CWindowWnd.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"
#include "WinApi.h"

#include <ctime>

CClassEventHandler::CClassEventHandler(ClassStudentDlg& window) : m_window(window) { RegisterWindowRows(); }

// WPARAM is unsigned, so one upper bound is enough to protect the array index. Event 50 is
// accepted and 51 refused.
bool CClassEventHandler::On(WPARAM event, EventRow row) {
  if (event > kLastEvent)
    return false;
  m_events[event] = std::move(row);
  return true;
}

bool CClassEventHandler::OnCommand(int kind, EventRow row) {
  if (kind < 0 || kind > kLastCommandKind)
    return false;
  m_commandKinds[kind] = std::move(row);
  return true;
}

// The kind comes from the payload, so it is checked at both ends before indexing; a kind with no
// row is ignored, since calling an empty std::function would throw.
void CClassEventHandler::Command(const MsgPayload& payload) {
  if (payload.i0 >= 0 && payload.i0 <= kLastCommandKind && m_commandKinds[payload.i0])
    m_commandKinds[payload.i0](payload);
}

bool CClassEventHandler::OnUser(WPARAM command, UserRow row) {
  if (command > kLastUserCommand)
    return false;
  m_userRows[command] = std::move(row);
  return true;
}

void CClassEventHandler::RegisterWindowRows() {
  On(EV_LOGIN_NOTICE, [this](const MsgPayload& p) { LoginNotice(p); });
  On(EV_ROOM_ENTERED, [this](const MsgPayload&) { RoomEntered(); });
  On(EV_CONNECTION_LOST, [this](const MsgPayload&) { ConnectionLost(); });
  On(EV_LIVE_MODE, [this](const MsgPayload& p) { LiveMode(p.i0); });
  On(EV_CLASS_STATE, [this](const MsgPayload& p) { ClassState(p.s0); });
  On(EV_REMOVED, [this](const MsgPayload& p) { Removed(p); });
  On(EV_TOP_MESSAGE, [this](const MsgPayload& p) { m_window.SetTopMessage(p.s0); });
  On(EV_COMMAND, [this](const MsgPayload& p) { Command(p); });
}

// Unknown numbers, null payloads and events without a row skip the handling but still reach
// EventDone. Rows run before that hand-back and get the payload by reference, so they should copy
// whatever they keep.
void CClassEventHandler::OnClassCommand(WPARAM event, MsgPayload* payload) {
  TheLog().Write(1, "ClassStudentDlg::MessageHandler", "WM_CLASS_COMMAND cmd:%d", static_cast<int>(event));
  if (event > kLastEvent)
    TheLog().Write(2, "ClassStudentDlg::MessageHandler", "unknown WM_CLASS_COMMAND parameter cmd:%d",
                   static_cast<int>(event));
  else if (payload && m_events[event])
    m_events[event](*payload);
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->EventDone(static_cast<int>(event), payload);
}

// A payload reporting an error goes to the shared error row instead of the command's own row, so
// the rows in m_userRows see results without an error. ResultDone follows on every path while
// there is a service.
void CClassEventHandler::OnUserCommand(WPARAM command, UserPayload* payload) {
  TheLog().Write(1, "ClassStudentDlg::MessageHandler", "WM_USER_COMMAND cmd:%d", static_cast<int>(command));
  if (command > kLastUserCommand) {
    TheLog().Write(2, "ClassStudentDlg::MessageHandler", "unknown WM_USER_COMMAND parameter cmd:%d",
                   static_cast<int>(command));
  } else if (payload && payload->error) {
    TheLog().Write(2, "ClassStudentDlg::MessageHandler", "task %d, %s", static_cast<int>(command),
                   payload->s0.c_str());
    if (m_userError)
      m_userError(command, *payload);
  } else if (payload && m_userRows[command]) {
    m_userRows[command](*payload);
  }
  if (CPelora* service = m_window.UserService())
    service->ResultDone(static_cast<int>(command), payload);
}

// The stem L"Relogin" yields Relogin0.png to Relogin3.png. The start tick marks entry as in
// progress until LoginNotice or ClassState sets it back to 0.
void CClassEventHandler::StartLoading(const wchar_t* frameStem) {
  std::vector<std::wstring> frames;
  for (int frame = 0; frame < 4; ++frame)
    frames.push_back(frameStem + std::to_wstring(frame) + L".png");
  CWaitLoading& loading = m_window.Loading();
  loading.SetFrames(frames);
  loading.Start();
  m_window.State().loginStartTick = GetTickCount();
}

// i0 picks the treatment: 6 goes into the chat, 0 and 1 end the loading animation with a notice,
// and other values share one notice box.
void CClassEventHandler::LoginNotice(const MsgPayload& payload) {
  if (payload.i0 == 6) {
    m_window.AppendChatText(payload.s0);
    return;
  }
  std::wstring text = Utf8ToWide(payload.s0);
  if (payload.i0 == 0 || payload.i0 == 1) {
    if (payload.i0 == 0)
      TheLog().Write(2, "ClassStudentDlg::MessageHandler", "login failed Login_Failed");
    m_window.Loading().Stop();
    m_window.State().loginStartTick = 0;
    m_window.ShowNotice(text, 0, true);
    return;
  }
  // While the earlier box still exists it is raised and the new text is dropped, so repeated
  // notices don't pile up.
  if (CWindowWnd* box = CWindowWnd::FromHandle(m_noticeBox)) {
    box->BringToFront();
    return;
  }
  m_noticeBox = m_window.ShowNotice(text, 0);
}

void CClassEventHandler::RoomEntered() {
  m_window.Media().GiveVideoWindows();
  StartLoading(L"LoginLoading");
  m_window.BringToFront();
}

void CClassEventHandler::ConnectionLost() {
  m_window.Dialogs().ConnectionLost();
  // An empty payload will do, because ResetClass uses it just for the log line.
  ResetClass(MsgPayload());
  // The room sends its whole chat history again when the student is back; kept lines
  // would show twice.
  m_window.Chat().Clear();
  StartLoading(L"Relogin");
}

// The stored network line, or 0 when none is set, is applied to both the dialog and the room. The
// mode is saved before the layout switches, so code that reads it during the switch, as
// CClassMedia::OnVideoArea does, finds the new one.
void CClassEventHandler::LiveMode(int mode) {
  int line = CSettings::GetInt(SettingKey::NetLine, 0);
  m_window.Dialogs().SelectNetLine(line);
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SetNetLine(line, 1);
  CData::Instance().SetLiveMode(mode);
  m_window.SwitchLayout(mode == 3);
}

// Receiving a state at all ends the loading phase, whatever its value. An unrecognised state
// leaves the previous prompt text standing.
void CClassEventHandler::ClassState(const std::string& state) {
  CClassControls& c = m_window.Controls();
  CData& data = CData::Instance();
  TheLog().Write(1, "ClassStudentDlg::MessageHandler", "class state %s", state.c_str());
  m_window.Loading().Stop();
  m_window.State().loginStartTick = 0;
  c.labWelcome->SetText(L"欢迎您:" + Utf8ToWide(data.GetDisplayName()));
  data.SetClassState(state);
  m_window.Attendance().ClassStateChanged(state, static_cast<std::int64_t>(std::time(nullptr)));
  if (state == "0")
    c.lblClassPrompt->SetText(L"直播未开始");
  else if (state == "1")
    c.lblClassPrompt->SetText(L"直播录制中");
  else if (state == "3")
    c.lblClassPrompt->SetText(L"课间休息");
  else if (state == "2")
    c.lblClassPrompt->SetText(L"直播已结束");
  // Going from "1" to "3" keeps the screen saver held through the break; "2", "0" or an
  // unrecognised state releases it.
  if (state == "1" || state == "3")
    m_screenSaver.Inhibit("正在上课");
  else
    m_screenSaver.Release();
}

void CClassEventHandler::ResetClass(const MsgPayload& payload) {
  CData::Instance().ResetClassData();
  // False empties the document popups but leaves the board and the page list as they are.
  m_window.Documents().Reset(false);
  m_window.Controls().userList->RemoveAll();
  TheLog().Write(1, "ClassStudentDlg::MessageHandler", "被踢出房间: %s, %lu", payload.s0.c_str(),
                 static_cast<unsigned long>(payload.i0));
}

void CClassEventHandler::Removed(const MsgPayload& payload) {
  ResetClass(payload);
  m_window.ShowNotice(payload.i0 ? L"您的账号已经在其他地点登陆！" : L"您被请出了教室，暂时无法登陆！", 0, true);
}
