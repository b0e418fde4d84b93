/*
 * Turns the room's events into changes of the member store in CData, the window's shared state and
 * its controls. Register binds each event to a method; the member events first settle the record
 * in CData, then refresh the lists and, for cameras and microphones, the video areas. ShowDevices,
 * ShowStage and ShowInteraction draw from that stored state, so it has to be updated before they
 * run. The bound callbacks hold `this`, so the object must outlive their use.
 */
#include "CRoomEvents.h"

#include "CDisplayMarkup.h"

#include "AppPaths.h"
#include "CButtonUI.h"
#include "CClassCommands.h"
#include "CClassEventHandler.h"
#include "CData.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
#include "CUserListCtrl.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "DocServerRecord.h"
#include "LogUpload.h"
#include "MemberRecord.h"
#include "TextConv.h"
#include "WinApi.h"

#include <string>

namespace {

constexpr char kTag[] = "ClassStudentDlg::MessageHandler";
constexpr int kStageNoticeSeconds = 5;

enum MemberFlag { kFlagMic = 0, kFlagCam = 1, kFlagHand = 2, kFlagChatBan = 3 };
// Register binds these kinds by their bare numbers, so a new kind must be added there as well.
enum CommandKind { kSwitchDevices = 8, kBulletChat = 9, kSendLogs = 10 };

// A member whose role is neither "1" nor "0" still appears in the lists, but ShowDevices ignores
// them.
bool IsTeacher(const MemberRecord& member) { return member.role == "1"; }
bool IsStudent(const MemberRecord& member) { return member.role == "0"; }

// "name-2人" with the number 3 becomes "name-3人"; with 0 just "name".
std::string CountedName(const std::string& name, int number) {
  // Cutting at the first hyphen keeps counts from piling up when the same name is counted again.
  // Without a hyphen, find gives npos and substr keeps the whole name.
  std::string base = name.substr(0, name.find('-'));
  return number ? base + "-" + std::to_string(number) + "人" : base;
}

}  // namespace

CRoomEvents::CRoomEvents(ClassStudentDlg& window)
    : uploadLogs([] { UploadLogs(GetDataFolder(), true); }), m_window(window) {}

// Join and leave dereference the record right here, so a null pointer is stopped here; the list,
// details, flag and server handlers test it themselves.
void CRoomEvents::Register(CClassEventHandler& events) {
  events.On(EV_MEMBER_JOINED, [this](const MsgPayload& p) {
    if (p.p)
      MemberJoined(*p.Records<MemberRecord>());
  });
  events.On(EV_MEMBER_LEFT, [this](const MsgPayload& p) {
    if (p.p)
      MemberLeft(*p.Records<MemberRecord>());
  });
  events.On(EV_MEMBER_LIST, [this](const MsgPayload& p) { MemberList(p); });
  events.On(EV_MEMBER_DETAILS, [this](const MsgPayload& p) { MemberDetails(p); });
  events.On(EV_MEMBER_FLAG, [this](const MsgPayload& p) { MemberFlag(p); });
  events.On(EV_ONLINE_COUNT, [this](const MsgPayload& p) { OnlineCount(p); });
  events.On(EV_PRAISE, [this](const MsgPayload& p) { Praised(p); });
  events.On(EV_CHAT_SWITCH, [this](const MsgPayload& p) { ChatSwitch(p.i0 != 0); });
  events.On(EV_CALL_ANSWERED, [this](const MsgPayload& p) { CallAnswered(p); });
  events.On(EV_INVITATION, [this](const MsgPayload& p) { Invitation(p.i0); });
  events.On(EV_DOC_SERVERS, [this](const MsgPayload& p) { DocServers(p); });
  events.On(EV_VOICE_MODE, [this](const MsgPayload& p) { VoiceMode(p.i0 != 0); });
  for (int kind : {8, 9, 10})
    events.OnCommand(kind, [this](const MsgPayload& p) { RemoteCommand(p); });
}

void CRoomEvents::LogMember(const char* what, const MemberRecord& member) {
  TheLog().Write(1, kTag, "%s %s, %s, %s, %s", what, member.name.c_str(), member.userId.c_str(),
                 member.cam ? "cam" : "", member.mic ? "mic" : "");
}

void CRoomEvents::ShowDevices(const MemberRecord& member) {
  CClassControls& c = m_window.Controls();
  CClassWindowState& state = m_window.State();
  if (IsTeacher(member)) {
    m_window.ShowTeacherVideo(member.cam);
    return;
  }
  if (!IsStudent(member))
    return;
  // The camera outranks the microphone: both on gives 2, the microphone alone 1, neither 0. There
  // is a single interaction state, so it follows the student whose devices were reported last.
  state.interaction = member.cam ? 2 : member.mic ? 1 : 0;
  state.interactionSelf = member.key == CData::Instance().GetSelfMember().key;
  ShowInteraction();
  c.lblInteractStudentName->SetText(state.interaction ? Utf8ToWide(member.name) : std::wstring());
  m_window.ShowStudentVideo(member.cam);
  // On stage the strip tells the student's own microphone and camera, however they changed.
  if (state.interactionSelf)
    ShowStage();
}

void CRoomEvents::ShowMember(const MemberRecord& member) {
  CClassControls& c = m_window.Controls();
  c.userList->UpdateMember(member);
  // The search list takes the member only while it is shown and the name matches the typed text,
  // so a refresh does not slip strangers into the results.
  if (c.searchUserList->IsOwnVisible() && CUserListCtrl::NameMatches(member.name, c.editSearchUser->GetText()))
    c.searchUserList->UpdateMember(member);
}

void CRoomEvents::MemberJoined(const MemberRecord& member) {
  CData::Instance().AddMember(member);
  MemberRecord stored = member;
  // FindMember fills `stored` from CData, so the list shows the record as it is kept there; the
  // incoming one serves only if the lookup fails.
  ShowMember(CData::Instance().FindMember(stored) ? stored : member);
  CClassControls& c = m_window.Controls();
  if (IsTeacher(member)) {
    c.lblTeacherStateTxt->SetText(L"在线");
    c.ctrlTeacherStateImg->SetBkImage(L"teacher_online.png");
    // Praise needs both a teacher and open chat; ChatSwitch applies the same pair of conditions
    // from the other side.
    c.btnPraise->SetEnabled(m_window.State().chatEnabled);
    ShowDevices(member);
  } else if (member.cam || member.mic) {
    // A student who joins with both devices off must not get here: ShowDevices would set the
    // interaction to 0 and clear the box while another student may be using it.
    ShowDevices(member);
  }
  LogMember("user in", member);
}

void CRoomEvents::MemberLeft(const MemberRecord& member) {
  MemberRecord known = member;
  CData& data = CData::Instance();
  // The event's record serves to find the member; the stored one replaces it, and its role and
  // flags decide what must be cleared. An unknown member leaves nothing to undo.
  if (!data.FindMember(known))
    return;
  CClassControls& c = m_window.Controls();
  if (IsTeacher(known)) {
    c.lblTeacherStateTxt->SetText(L"离线");
    c.ctrlTeacherStateImg->SetBkImage(L"teacher_leave.png");
    m_window.ShowTeacherVideo(false);
    c.btnPraise->SetEnabled(false);
  } else if (IsStudent(known) && (known.cam || known.mic)) {
    c.teacherVideoInteractLayout->SetVisible(false);
    m_window.ShowStudentVideo(false);
    m_window.State().interaction = 0;
  }
  LogMember("user out", known);
  c.userList->RemoveMember(known.key);
  c.searchUserList->RemoveMember(known.key);
  // Removed last, once the controls and both lists no longer show the member.
  data.RemoveMember(known);
}

void CRoomEvents::MemberList(const MsgPayload& payload) {
  const MemberRecord* members = payload.Records<MemberRecord>();
  // A null pointer skips the loop whatever count i0 gives. Only the store and the lists are filled
  // here; the video areas stay as they are.
  for (int i = 0; members && i < payload.i0; ++i) {
    CData::Instance().AddMember(members[i]);
    ShowMember(members[i]);
  }
}

void CRoomEvents::MemberDetails(const MsgPayload& payload) {
  const MemberRecord* details = payload.Records<MemberRecord>();
  CData& data = CData::Instance();
  for (int i = 0; details && i < payload.i0; ++i) {
    MemberRecord stored = details[i];
    // Skipping unknown members keeps late details from bringing back someone who has already left.
    // For the others, FindMember loads the stored record, and only the fields below are
    // overwritten.
    if (!data.FindMember(stored))
      continue;
    // The details bring names and badges; the flags are the room's latest word already.
    stored.name = details[i].name;
    stored.role = details[i].role;
    stored.userId = details[i].userId;
    stored.level = details[i].level;
    stored.device = details[i].device;
    data.AddMember(stored);
    // ShowMember is not used here, because the search runs once after the loop instead of being
    // matched for each record.
    m_window.Controls().userList->UpdateMember(stored);
  }
  // New names may match the search, or no longer match it: it runs again.
  if (m_window.Controls().searchUserList->IsOwnVisible())
    m_window.Commands().Search();
}

void CRoomEvents::MemberFlag(const MsgPayload& payload) {
  if (!payload.p)
    return;
  MemberRecord member = *payload.Records<MemberRecord>();
  CData& data = CData::Instance();
  // The lookup replaces the event's copy with the stored record, so changing one flag keeps the
  // other flags and the name.
  if (!data.FindMember(member))
    return;
  bool value = payload.i1 != 0;
  switch (payload.i0) {
    case kFlagMic:
      member.mic = value;
      break;
    case kFlagCam:
      member.cam = value;
      break;
    case kFlagHand:
      member.hand = value;
      break;
    case kFlagChatBan:
      member.chatBanned = value;
      break;
    default:
      TheLog().Write(2, kTag, "unknown member flag %d", payload.i0);
      return;
  }
  bool self = member.key == data.GetSelfMember().key;
  // Must come before ShowDevices: for the student's own record that leads to ShowStage, which
  // reads the flags back from CData and would otherwise show the old microphone or camera state.
  data.AddMember(member);
  ShowMember(member);
  if (payload.i0 == kFlagMic || payload.i0 == kFlagCam) {
    ShowDevices(member);
    LogMember("user update", member);
  } else if (payload.i0 == kFlagChatBan && self) {
    m_window.AppendChatLine(value ? L"*系统消息*: 您已经被老师禁言了" : L"*系统消息*: 老师已经解除了您的禁言");
  }
}

void CRoomEvents::OnlineCount(const MsgPayload& payload) {
  m_window.Controls().labOnlineNum->SetText(std::to_wstring(payload.U64()));
  const std::string* ids[] = {&payload.s0, &payload.s1, &payload.s2, &payload.s3, &payload.s4};
  const int numbers[] = {payload.i0, payload.i1, payload.i2, payload.i3, payload.i4};
  CData& data = CData::Instance();
  // Each id is paired with the number of the same index. The first empty id ends the loop, so with
  // s0 and s1 set and s2 empty only two members are looked up; an unknown id is merely skipped.
  for (int i = 0; i < 5 && !ids[i]->empty(); ++i) {
    MemberRecord member;
    if (!data.FindMemberByUserId(*ids[i], member))
      continue;
    member.name = CountedName(member.name, numbers[i]);
    data.AddMember(member);
  }
}

void CRoomEvents::Praised(const MsgPayload& payload) {
  if (!payload.s0.empty()) {
    // The name comes from the room: shown as typed, never read as markup.
    m_window.AppendChatLine(Utf8ToWide(CDisplayMarkup::Escape(payload.s0)) + L"对老师赞了一下 <i praise.png>");
  }
  // Updated even when no name came with the event. The cast keeps a count above 2147483647 from
  // showing as negative.
  m_window.Controls().lblTeacherUpCount->SetText(std::to_wstring(static_cast<unsigned>(payload.i0)));
}

void CRoomEvents::ChatSwitch(bool on) {
  CClassControls& c = m_window.Controls();
  // Kept in the state because OnKeyDown and MemberJoined consult it later; a teacher who joins
  // while chat is off gets no praise button.
  m_window.State().chatEnabled = on;
  c.btnSendChat->SetEnabled(on);
  // An empty key means that no teacher is known, so opening the chat alone does not enable praise.
  c.btnPraise->SetEnabled(on && !CData::Instance().GetTeacher().key.empty());
  m_window.AppendChatLine(on ? L"*系统消息*: 文本消息已开启!" : L"*系统消息*: 文本消息已关闭!");
}

void CRoomEvents::CallAnswered(const MsgPayload& payload) {
  // Only a closing answer (i1 of 0) hides the call area; i0 merely picks the word for the log.
  if (!payload.i1)
    m_window.Controls().teacherCallOutLayout->SetVisible(false);
  TheLog().Write(1, kTag, "student responds for open media. stu userID: %s, %s, %s", payload.s0.c_str(),
                 payload.i0 ? "av" : "auido", payload.i1 ? "open" : "close");
}

void CRoomEvents::Invitation(int invited) {
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->AnswerInvitation(invited != 0, 0);
  // Accepted at once, so the student must at least learn that the class now hears and sees them.
  bool onStage = invited != 0;
  CClassWindowState& state = m_window.State();
  // The room gets an answer for each event, but the student is told only of a change: the sequence
  // 1, 1, 0 gives one notice and then one chat line.
  if (onStage != state.onStage) {
    state.onStage = onStage;
    if (onStage)
      m_window.ShowNotice(L"老师邀请你上台了，你的麦克风和摄像头正向全班开放", kStageNoticeSeconds);
    else
      m_window.AppendChatLine(L"*系统消息*: 你已下台，麦克风和摄像头不再向全班开放");
  }
  ShowStage();
}

void CRoomEvents::ShowInteraction() {
  // On stage the strip already tells that his microphone is open: his box without a picture
  // would only repeat his name.
  const CClassWindowState& state = m_window.State();
  // Turning on the camera raises the interaction to 2, and the student's own box appears again.
  bool repeated = state.onStage && state.interactionSelf && state.interaction == 1;
  m_window.Controls().teacherVideoInteractLayout->SetVisible(state.interaction != 0 && !repeated);
}

void CRoomEvents::ShowStage() {
  CClassControls& c = m_window.Controls();
  bool onStage = m_window.State().onStage;
  c.teacherAudioInteractLayout->SetVisible(onStage);
  // Hides the button's whole container, so the strip and the publish controls are not shown
  // together.
  static_cast<CControlUI*>(c.btnPubAVDev->GetParent())->SetVisible(!onStage);
  // Has to run before the early return: leaving the stage can make a box visible again that was
  // hidden as a repetition.
  ShowInteraction();
  if (!onStage)
    return;
  CData& data = CData::Instance();
  // If the lookup below finds nothing, the flags of this copy are the ones shown.
  MemberRecord self = data.GetSelfMember();
  data.FindMember(self);  // the room's latest flags
  c.lblStageState->SetText(std::wstring(L"你在台上 · 麦克风") + (self.mic ? L"开" : L"关") + L" · 摄像头" +
                           (self.cam ? L"开" : L"关"));
}

bool CRoomEvents::RemoteCommand(const MsgPayload& payload) {
  switch (payload.i0) {
    case kSwitchDevices:
      TheLog().Write(1, kTag, "remote switch media device. video:%s, audio:%s", payload.s0.c_str(), payload.s1.c_str());
      m_window.Commands().Devices().SelectDevicesByName(payload.s0, payload.s1);
      return true;
    case kBulletChat:
      TheLog().Write(1, kTag, "set barrage isopen :%d", payload.i1);
      return true;
    case kSendLogs: {
      DWORD tick = GetTickCount();
      // The first request always passes, as there is no earlier upload to measure from. A request
      // within the pause is dropped but still reported as handled.
      if (m_logsUploaded && tick - m_lastLogUpload <= kLogUploadPauseMs)
        return true;
      // The pause is counted from the start of the upload, whatever its outcome.
      m_logsUploaded = true;
      m_lastLogUpload = tick;
      uploadLogs();
      return true;
    }
    default:
      return false;
  }
}

void CRoomEvents::DocServers(const MsgPayload& payload) {
  const DocServerRecord* servers = payload.Records<DocServerRecord>();
  CData& data = CData::Instance();
  for (int i = 0; servers && i < payload.i0; ++i)
    data.AddDocServer(servers[i]);
  // Started once after the whole batch is stored, and also when the batch is empty.
  data.StartDocServerTest();
}

// Swaps the text box and its send button for the voice button. Hiding btnSendChat also stops Enter
// from sending, because OnKeyDown checks that it is visible.
void CRoomEvents::VoiceMode(bool on) {
  CClassControls& c = m_window.Controls();
  m_window.State().voiceMode = on;
  c.btnSwitchMp3->Selected(on, false);
  c.sendMsgEdt->SetVisible(!on);
  c.btnSendChat->SetVisible(!on);
  c.btnSendMp3->SetVisible(on);
}
