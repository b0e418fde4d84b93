// The room's events as the classroom window shows them: one row per event with its payload
// and what the window must show or call afterwards.
#include "CButtonUI.h"
#include "CEditUI.h"
#include "CContainerUI.h"
#include "CLabelUI.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
#include "CUploadFileDlg.h"
#include "CUserListCtrl.h"
#include "COfficePreviewHost.h"
#include "CWhiteBoardUI.h"
#include "AppPaths.h"
#include "TextConv.h"
#include "CFlexTextWriter.h"
#include "ChatListCtrl.h"
#include "ChatRecord.h"
#include "ClassEvent.h"
#include "CPlayerWdg.h"
#include "ClassWindowFixture.h"
#include "DocServerRecord.h"
#include "UITestDriver.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// One case of the table. The test body runs before, sends the event with the payload, then runs
// check. The three functions share nothing but the window and the vector of records that the body
// owns.
struct EventRow {
  const char* name;
  std::function<void(ClassWindowTest&)> before;  // the room as it was
  WPARAM event;
  // The payload carries a raw pointer to member records, so the builder fills a vector handed in
  // by the caller. A vector local to the lambda would be gone before the event is sent.
  std::function<MsgPayload(std::vector<MemberRecord>&)> payload;
  std::function<void(ClassWindowTest&)> check;
};

// The rows take the base fixture, so the helpers they call are the same ones that the TEST_F cases
// below use.
class RoomEventsTest : public ClassWindowTest, public ::testing::WithParamInterface<EventRow> {};

// The pointer is taken after the vector has its new content, since the assignment may move its
// storage. Event 10 reads i0 as the number of the flag and i1 as its new value; for a join or a
// leave both stay 0.
MsgPayload One(std::vector<MemberRecord>& records, const MemberRecord& member, int i0 = 0, int i1 = 0) {
  records = {member};
  MsgPayload p;
  p.p = records.data();
  p.i0 = i0;
  p.i1 = i1;
  return p;
}

// Here i0 is the number of records behind the pointer, which has no length of its own. With three
// members the payload says 3, so the count must be taken after the move.
MsgPayload Many(std::vector<MemberRecord>& records, std::vector<MemberRecord> members) {
  records = std::move(members);
  MsgPayload p;
  p.p = records.data();
  p.i0 = static_cast<int>(records.size());
  return p;
}

// The user ID is the key without its first letter: "k7" gives "7" and the name "同学k7". An empty
// key would make substr throw.
MemberRecord Student(const std::string& key, bool cam, bool mic) {
  return ClassWindowTest::Member(key, "0", key.substr(1), "同学" + key, cam, mic);
}

// The lookup goes by key and fills the rest of the record. For a key that the room does not know,
// the name stays empty, and the rows use that to show that a member was not added.
MemberRecord Stored(const std::string& key) {
  MemberRecord record;
  record.key = key;
  CData::Instance().FindMember(record);
  return record;
}

// The fixture's room is not empty: the student's own record is in it from the start. After
// TeacherIn there are therefore two members.
auto Nothing = [](ClassWindowTest&) {};
auto TeacherIn = [](ClassWindowTest& t) { t.Join(ClassWindowTest::Teacher()); };

// The names become parts of test names, so they must be unique and made of letters and digits. The
// numbers are the raw event numbers as they arrive in the window message.
const EventRow kRows[] = {
    {"TeacherJoinsWithCamera", Nothing, 6, [](auto& r) { return One(r, ClassWindowTest::Teacher(true)); },
     [](ClassWindowTest& t) {
       auto& c = t.C();
       EXPECT_EQ(c.lblTeacherStateTxt->GetText(), L"在线");
       EXPECT_EQ(c.ctrlTeacherStateImg->GetBkImage(), L"teacher_online.png");
       EXPECT_TRUE(t.W().State().teacherVideoShown);
       EXPECT_TRUE(c.btnPraise->IsEnabled());
       // The teacher is kept as a record of its own in CData as well as being shown, so both sides
       // are checked.
       EXPECT_EQ(CData::Instance().GetTeacher().userId, "1");
     }},
    {"StudentJoinsWithCamera", Nothing, 6, [](auto& r) { return One(r, Student("k7", true, true)); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_TRUE(w.Controls().teacherVideoInteractLayout->IsOwnVisible());
       EXPECT_TRUE(w.Controls().playerStudent->IsOwnVisible());
       // The value is 2 when the student's camera is on, with or without the microphone being
       // checked here, 1 for the microphone alone in the next row, and 0 when nobody interacts.
       EXPECT_EQ(w.State().interaction, 2);
       EXPECT_NE(t.NewLog().find("user in 同学k7, 7, cam, mic"), std::string::npos);
     }},
    {"StudentJoinsWithMicrophoneOnly", Nothing, 6, [](auto& r) { return One(r, Student("k7", false, true)); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_TRUE(w.Controls().teacherVideoInteractLayout->IsOwnVisible());
       // The interaction area opens for sound too, but without a camera there is no picture to
       // show, so the player stays hidden.
       EXPECT_FALSE(w.Controls().playerStudent->IsOwnVisible());
       EXPECT_EQ(w.State().interaction, 1);
     }},
    {"TeacherLeaves", TeacherIn, 7, [](auto& r) { return One(r, ClassWindowTest::Teacher()); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_EQ(w.Controls().lblTeacherStateTxt->GetText(), L"离线");
       EXPECT_EQ(w.Controls().ctrlTeacherStateImg->GetBkImage(), L"teacher_leave.png");
       EXPECT_FALSE(w.State().teacherVideoShown);
       EXPECT_FALSE(w.Controls().btnPraise->IsEnabled());
       // An empty key is how CData says that there is no teacher.
       EXPECT_TRUE(CData::Instance().GetTeacher().key.empty());
     }},
    {"UnknownMemberLeavingChangesNothing", TeacherIn, 7, [](auto& r) { return One(r, Student("k99", true, true)); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_EQ(w.Controls().lblTeacherStateTxt->GetText(), L"在线");
       // The student itself and the teacher remain. The record that left was never in the room, so
       // neither the count nor the teacher's state may move.
       EXPECT_EQ(CData::Instance().GetMembers().size(), 2u);
       EXPECT_EQ(t.NewLog().find("user out"), std::string::npos);
     }},
    {"MemberListAddsEachOnce", Nothing, 8,
     [](auto& r) {
       // The student's own record is already in the room, so a list that added without looking
       // would end with four members instead of three.
       return Many(r, {Student("k7", false, false), Student("k8", false, false), ClassWindowTest::Self()});
     },
     [](ClassWindowTest&) { EXPECT_EQ(CData::Instance().GetMembers().size(), 3u); }},
    {"DetailsRenameKnownMembersAndKeepTheirFlags",
     [](ClassWindowTest& t) {
       t.Join(Student("k7", true, false));
       auto& c = t.C();
       c.editSearchUser->SetText(L"李");
       c.searchUserList->SetVisible(true);
       // A placeholder that belongs to no member. The count of 1 checked below holds only if this
       // row has been removed and the renamed member's row added.
       c.searchUserList->Add(new CControlUI);
     },
     9,
     [](auto& r) {
       // The camera is off in this record but on in the stored one. If details were copied whole,
       // the stored camera flag would be lost and the check on it would fail.
       MemberRecord renamed = Student("k7", false, false);
       renamed.name = "李雷";
       renamed.level = 2;
       return Many(r, {renamed, Student("k99", false, false)});
     },
     [](ClassWindowTest& t) {
       MemberRecord stored = Stored("k7");
       EXPECT_EQ(stored.name, "李雷");
       EXPECT_EQ(stored.level, 2);
       EXPECT_TRUE(stored.cam);
       // Details describe members who are already known; the unknown "k99" in the same message
       // must not enter the room.
       EXPECT_TRUE(Stored("k99").name.empty());
       // The search runs again on the new names: the renamed member now matches.
       EXPECT_EQ(t.C().searchUserList->GetCount(), 1);
       EXPECT_NE(t.C().searchUserList->RowOf("k7"), nullptr);
     }},
    {"MicrophoneFlagOpensTheAudioInteraction", [](ClassWindowTest& t) { t.Join(Student("k7", false, false)); }, 10,
     [](auto& r) { return One(r, Student("k7", false, false), 0, 1); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       // The record in the payload says that the microphone is off. The new state comes from i0 =
       // 0, the microphone, and i1 = 1, on.
       EXPECT_TRUE(Stored("k7").mic);
       EXPECT_EQ(w.State().interaction, 1);
       EXPECT_TRUE(w.Controls().teacherVideoInteractLayout->IsOwnVisible());
       // The line keeps a place for each device, so a camera that is off leaves a gap between the
       // two commas.
       EXPECT_NE(t.NewLog().find("user update 同学k7, 7, , mic"), std::string::npos);
     }},
    {"TeacherCameraFlagShowsTheVideo", [](ClassWindowTest& t) { t.Join(ClassWindowTest::Teacher(false)); }, 10,
     [](auto& r) { return One(r, ClassWindowTest::Teacher(false), 1, 1); },
     [](ClassWindowTest& t) { EXPECT_TRUE(t.W().State().teacherVideoShown); }},
    {"OwnChatBanIsAnnounced", Nothing, 10, [](auto& r) { return One(r, ClassWindowTest::Self(), 3, 1); },
     [](ClassWindowTest& t) {
       // Flag 3 is the chat ban. It is stored for whoever it names, but the system line appears
       // just for the student's own record.
       EXPECT_TRUE(CData::Instance().GetSelfMember().chatBanned);
       EXPECT_EQ(t.ChatLines(), std::vector<std::string>{"*系统消息*: 您已经被老师禁言了"});
     }},
    {"OwnChatBanLifted",
     [](ClassWindowTest& t) {
       MemberRecord banned = ClassWindowTest::Self();
       // The room starts with the ban in place; otherwise the check that it is gone would hold
       // even if the event did nothing.
       banned.chatBanned = true;
       t.Join(banned);
     },
     10, [](auto& r) { return One(r, ClassWindowTest::Self(), 3, 0); },
     [](ClassWindowTest& t) {
       EXPECT_FALSE(CData::Instance().GetSelfMember().chatBanned);
       EXPECT_EQ(t.ChatLines(), std::vector<std::string>{"*系统消息*: 老师已经解除了您的禁言"});
     }},
    {"AnotherStudentsBanIsNotAnnounced", [](ClassWindowTest& t) { t.Join(Student("k7", false, false)); }, 10,
     [](auto& r) { return One(r, Student("k7", false, false), 3, 1); },
     [](ClassWindowTest& t) {
       EXPECT_TRUE(Stored("k7").chatBanned);
       EXPECT_TRUE(t.ChatLines().empty());
     }},
    {"FlagOfAnUnknownMemberChangesNothing", Nothing, 10,
     [](auto& r) { return One(r, Student("k99", false, false), 1, 1); },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.W().State().interaction, 0);
       // The lookup gives back the key it was asked for and no name, so the flag has not created a
       // member.
       EXPECT_TRUE(Stored("k99").key == "k99" && Stored("k99").name.empty());
     }},
    {"OnlineCountRewritesNames",
     [](ClassWindowTest& t) {
       auto& test = static_cast<RoomEventsTest&>(t);
       test.Join(ClassWindowTest::Member("k7", "0", "7", "一组-2人"));
       test.Join(ClassWindowTest::Member("k8", "0", "8", "二组-5人"));
     },
     11,
     [](auto&) {
       MsgPayload p;
       // The total for the online label travels apart from the pairs that follow, each of which is
       // a user ID in s0 to s3 and a head count in the i field of the same number.
       p.SetU64(1234);
       p.s0 = "7";
       p.i0 = 3;
       p.s1 = "8";
       // A count of 0 takes the suffix away instead of writing a zero: "二组-5人" becomes "二组", while
       // a count of 3 turns "一组-2人" into "一组-3人".
       p.i1 = 0;
       // The first empty ID ends the pairs. The fourth pair names the student itself, whose name
       // must therefore stay "小明".
       p.s2 = "";
       p.s3 = "5001";  // after the empty ID: not read
       p.i3 = 9;
       return p;
     },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.C().labOnlineNum->GetText(), L"1234");
       EXPECT_EQ(Stored("k7").name, "一组-3人");
       EXPECT_EQ(Stored("k8").name, "二组");
       EXPECT_EQ(Stored("k5001").name, "小明");
     }},
    {"PraiseFromAStudent", Nothing, 12,
     [](auto&) {
       MsgPayload p;
       p.s0 = "小红";
       p.i0 = 7;
       return p;
     },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.C().lblTeacherUpCount->GetText(), L"7");
       EXPECT_EQ(t.ChatLines(), std::vector<std::string>{"小红对老师赞了一下 <i praise.png>"});
     }},
    {"PraiseNameIsNeverMarkup", Nothing, 12,
     [](auto&) {
       MsgPayload p;
       // A name is text from another user. Its angle brackets must reach the chat as entities,
       // while the picture tag that the window appends stays markup.
       p.s0 = "<i /etc/passwd><a file:///x>";
       p.i0 = 9;
       return p;
     },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.ChatLines(),
                 std::vector<std::string>{"&lt;i /etc/passwd&gt;&lt;a file:///x&gt;对老师赞了一下 <i praise.png>"});
     }},
    {"PraiseCountWithoutName", Nothing, 12,
     [](auto&) {
       MsgPayload p;
       p.i0 = 8;
       return p;
     },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.C().lblTeacherUpCount->GetText(), L"8");
       // Without a name there is nobody to announce, so the new count is shown and the chat stays
       // empty.
       EXPECT_TRUE(t.ChatLines().empty());
     }},
    {"ChatSwitchedOff", TeacherIn, 23, [](auto&) { return MsgPayload(); },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_FALSE(w.State().chatEnabled);
       EXPECT_FALSE(w.Controls().btnSendChat->IsEnabled());
       // The teacher is in the room beforehand, so the praise button was enabled and it is the
       // chat switch that disables it.
       EXPECT_FALSE(w.Controls().btnPraise->IsEnabled());
       EXPECT_EQ(t.ChatLines(), std::vector<std::string>{"*系统消息*: 文本消息已关闭!"});
     }},
    {"ChatSwitchedOnWithoutTeacher", Nothing, 23,
     [](auto&) {
       MsgPayload p;
       p.i0 = 1;
       return p;
     },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_TRUE(w.State().chatEnabled);
       EXPECT_TRUE(w.Controls().btnSendChat->IsEnabled());
       // Praise needs both the chat and a teacher. Switching the chat on must not enable the
       // button while no teacher is there.
       EXPECT_FALSE(w.Controls().btnPraise->IsEnabled());
       EXPECT_EQ(t.ChatLines(), std::vector<std::string>{"*系统消息*: 文本消息已开启!"});
     }},
    {"CallClosedHidesTheCallOut", [](ClassWindowTest& t) { t.C().teacherCallOutLayout->SetVisible(true); }, 24,
     [](auto&) {
       MsgPayload p;
       p.i0 = 1;
       p.s0 = "7";
       return p;
     },
     [](ClassWindowTest& t) {
       // The layout was made visible before the event, so finding it hidden shows that the event
       // closed it.
       EXPECT_FALSE(t.C().teacherCallOutLayout->IsOwnVisible());
       EXPECT_NE(t.NewLog().find("student responds for open media. stu userID: 7, av, close"), std::string::npos);
     }},
    {"InvitationIsAnswered", Nothing, 25,
     [](auto&) {
       MsgPayload p;
       p.i0 = 1;
       return p;
     },
     [](ClassWindowTest& t) { EXPECT_EQ(t.Room().calls, std::vector<std::string>{"accept"}); }},
    {"BulletChatSwitchIsLogged", Nothing, 37,
     [](auto&) {
       MsgPayload p;
       // Event 37 carries several commands: i0 is the kind and i1 its value, here the switch that
       // ends up in the log line.
       p.i0 = 9;
       p.i1 = 1;
       return p;
     },
     [](ClassWindowTest& t) { EXPECT_NE(t.NewLog().find("set barrage isopen :1"), std::string::npos); }},
    {"VoiceModeOn", Nothing, 41,
     [](auto&) {
       MsgPayload p;
       p.i0 = 1;
       return p;
     },
     [](ClassWindowTest& t) {
       auto& w = t.W();
       EXPECT_TRUE(w.State().voiceMode);
       EXPECT_TRUE(w.Controls().btnSwitchMp3->IsSelected());
       // Voice mode swaps the controls: the text box and its send button give way to the voice
       // button.
       EXPECT_FALSE(w.Controls().sendMsgEdt->IsOwnVisible());
       EXPECT_FALSE(w.Controls().btnSendChat->IsOwnVisible());
       EXPECT_TRUE(w.Controls().btnSendMp3->IsOwnVisible());
     }},
    {"RemovedEmptiesTheMemberTab", [](ClassWindowTest& t) { t.C().userList->Add(new CControlUI); }, 26,
     [](auto&) { return MsgPayload(); },
     [](ClassWindowTest& t) {
       EXPECT_EQ(t.C().userList->GetCount(), 0);
       // With i0 left at 0 the text speaks of a removal by the teacher; a removal with i0 = 1,
       // sent further below, speaks of a login elsewhere.
       EXPECT_EQ(t.Notice(), L"您被请出了教室，暂时无法登陆！");
     }},
    {"EventPastTheTableIsLoggedAndHandedBack", Nothing, 51, [](auto&) { return MsgPayload(); },
     [](ClassWindowTest& t) {
       // A number without a row is logged and still returned to the room, which the last line of
       // the test body checks.
       EXPECT_NE(t.NewLog().find("unknown WM_CLASS_COMMAND parameter cmd:51"), std::string::npos);
     }},
};

TEST_P(RoomEventsTest, ShowsWhatTheEventSays) {
  const EventRow& row = GetParam();
  row.before(*this);
  // Setting up the room may itself cause calls and finished events. They are cleared here because
  // the checks compare the whole lists, such as exactly one "accept".
  Room().calls.clear();
  Room().eventsDone.clear();
  // NewLog starts from this point, so a log line written while the room was set up cannot satisfy
  // a check.
  m_logStart = Log().size();
  // This vector must live until the event has been handled, since the payload points into it.
  std::vector<MemberRecord> records;
  Event(row.event, row.payload(records));
  row.check(*this);
  // Each event must be handed back to the room exactly once, also when it names an unknown member
  // or has no row in the table.
  EXPECT_EQ(Room().eventsDone, std::vector<int>{static_cast<int>(row.event)});
}

// The row's name replaces the index in the test name, so a failing event can be read from the
// report and picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, RoomEventsTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EventRow>& info) { return info.param.name; });

TEST_F(ClassWindowTest, ALoginNoticeForTheChatOpensNoBox) {
  MsgPayload line;
  // With result 6 the text belongs to the chat, so no box may be left to close.
  line.i0 = 6;
  line.s0 = "欢迎进入课堂";
  Event(0, line);
  EXPECT_EQ(CloseNotices(), 0);
}

TEST_F(ClassWindowTest, TwoNoticesWithResultFourShareOneBox) {
  MsgPayload notice;
  notice.i0 = 4;
  notice.s0 = "网络不稳定";
  Event(0, notice);
  Event(0, notice);
  EXPECT_EQ(Notice(), L"网络不稳定");
  // CloseNotices returns how many boxes it closed: two events, one box.
  EXPECT_EQ(CloseNotices(), 1);
}

// A room may send the same notice without end (a removal, a refused login): one box shows
// it; a notice with another text has its own box, and one closed comes again when sent again.
TEST_F(ClassWindowTest, TheSameNoticeAgainOpensNoSecondBox) {
  MsgPayload removed;
  // This value picks the text about a login in another place that is expected at the end.
  removed.i0 = 1;
  MsgPayload refused;
  refused.s0 = "课堂已结束";
  for (int i = 0; i < 3; ++i) {
    Event(EV_REMOVED, removed);
    Event(EV_LOGIN_NOTICE, refused);
  }
  // Six events leave two boxes, one for each text.
  EXPECT_EQ(CloseNotices(), 2);
  // The box has been closed by now. Remembering the texts already sent would wrongly suppress this
  // one; it is an open box with the same text that counts.
  Event(EV_REMOVED, removed);
  EXPECT_EQ(Notice(), L"您的账号已经在其他地点登陆！");
  EXPECT_EQ(CloseNotices(), 1);
}

TEST_F(ClassWindowTest, AChatLinkThatNothingCanOpenTellsTheStudent) {
  // No xdg-open nor any browser to be found.
  std::string path = std::getenv("PATH");
  // The old value was copied first, because setenv may invalidate the pointer that getenv
  // returned.
  setenv("PATH", "/nonexistent", 1);
  const char* browser = std::getenv("BROWSER");
  std::string savedBrowser = browser ? browser : "";
  unsetenv("BROWSER");
  TNotifyUI link;
  link.sType = L"link";
  link.sText = L"https://www.lumora.example/lesson";
  link.pSender = C().chatAllMsg;
  W().Notify(link);
  // The environment belongs to the whole process, so it is restored before the checks and later
  // tests find their programs again.
  setenv("PATH", path.c_str(), 1);
  if (browser)
    setenv("BROWSER", savedBrowser.c_str(), 1);
  EXPECT_EQ(Notice(), L"没有找到打开网页和文件的程序，请安装 xdg-utils 后再试。");
  EXPECT_EQ(CloseNotices(), 1);
  EXPECT_NE(NewLog().find("link not opened: https://www.lumora.example/lesson"), std::string::npos);
}

TEST_F(ClassWindowTest, LogUploadAskedTwiceWithinAMinuteRunsOnce) {
  int uploads = 0;
  // The counter takes the place of the real upload. The second request comes well inside the pause
  // of 60000 ms and must be dropped.
  W().RoomEvents().uploadLogs = [&uploads] { ++uploads; };
  MsgPayload command;
  command.i0 = 10;
  Event(37, command);
  Event(37, command);
  EXPECT_EQ(uploads, 1);
}

}  // namespace

namespace {

TEST_F(ClassWindowTest, AfterALostConnectionTheRoomComesBackWithoutDuplicates) {
  std::vector<MemberRecord> room = {Self(), Teacher(), Member("k7", "0", "7", "小红")};
  MsgPayload list;
  list.p = room.data();
  list.i0 = static_cast<int>(room.size());
  Event(8, list);
  // The placeholder gives the list something to lose, so the count of 0 after event 2 shows that
  // the lost connection cleared it.
  C().userList->Add(new CControlUI);
  Event(2, MsgPayload());
  EXPECT_EQ(C().userList->GetCount(), 0);
  Event(8, list);
  // The same list comes twice after the reconnect; three members instead of six show that known
  // keys are not added again.
  Event(8, list);
  EXPECT_EQ(CData::Instance().GetMembers().size(), 3u);
}

TEST_F(ClassWindowTest, DocumentServersAreMeasuredAndHandedToTheRoom) {
  std::mutex mutex;
  std::vector<DocServerRecord> measured;
  // The result comes later and may come from another thread, so the callback and the waiting
  // condition use the same mutex.
  Room().onDocServers = [&](const std::vector<DocServerRecord>& servers) {
    std::lock_guard lock(mutex);
    measured = servers;
  };
  // Nothing listens on port 1: the measurement ends at once with no answer.
  std::vector<DocServerRecord> servers = {{"127.0.0.1", 1, 0}};
  MsgPayload announced;
  announced.p = servers.data();
  announced.i0 = 1;
  Event(38, announced);
  // The window's messages must keep running while the test waits, hence pumping instead of
  // sleeping.
  EXPECT_TRUE(uitest::PumpUntil([&] {
    std::lock_guard lock(mutex);
    return measured.size() == 1;
  }));
  std::lock_guard lock(mutex);
  // The callback refers to locals of this test. It is removed before the ASSERT, which can leave
  // the function early.
  Room().onDocServers = nullptr;
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].host, "127.0.0.1");
  // The record was sent with a rate of 0, so this value shows that the failed measurement was
  // written into it.
  EXPECT_EQ(measured[0].rate, DocServerRecord::kNoAnswer);
}

}  // namespace

namespace {

// The voice bars of a chat list: the buttons that carry a clip's length.
int VoiceBars(ChatListCtrl* list) {
  int bars = 0;
  for (int i = 0; i < list->GetCount(); ++i)
    list->GetItemAt(i)->ForEach([&bars](CControlUI* c) {
      auto* button = dynamic_cast<CButtonUI*>(c);
      // A bar is recognised by a background picture whose name starts with "Mp3Back". Controls
      // that are not buttons give a null cast and add 0.
      bars += button && button->GetBkImage().rfind(L"Mp3Back", 0) == 0;
    });
  return bars;
}

}  // namespace

// A teacher's voice message is a voice bar to play in "只看老师" as in the whole chat, whether
// it arrives live or with the history; a student's goes to the whole chat only.
TEST_F(ClassWindowTest, VoiceMessagesAreVoiceBarsInEveryListTheyGoTo) {
  // Nothing has to answer at this address, since the bar is built from the message and the clip is
  // not played.
  const std::string clip = CFlexTextWriter::WrapParagraph(R"(<mp3 duration="3" source="http://127.0.0.1:1/v.mp3"/>)");
  MemberRecord teacher = Teacher();
  MemberRecord student = Member("k7", "0", "7", "小红");
  MsgPayload live;
  live.p = &teacher;
  live.s0 = clip;
  live.s1 = "2026-12-17 19:00:00";
  Event(EV_CHAT_MESSAGE, live);
  // The history holds one clip of the student and one of the teacher, both older than the live
  // message.
  std::vector<ChatRecord> history = {{student, clip, "2026-12-17 18:59:00"}, {teacher, clip, "2026-12-17 18:59:30"}};
  MsgPayload replay;
  replay.i0 = static_cast<int>(history.size());
  replay.p = history.data();
  Event(EV_CHAT_HISTORY, replay);
  // One live clip and two from the history make three here; without the student's clip the
  // teacher's list has two.
  EXPECT_EQ(VoiceBars(C().chatAllMsg), 3);
  EXPECT_EQ(VoiceBars(C().chatTeaMsg), 2);
  // Two rows and two bars: the student's message has not slipped in as a row of another kind.
  EXPECT_EQ(C().chatTeaMsg->GetCount(), 2);
}

// A document opened from the disk in a class of type 6: its own page count, every page drawn
// from the file, nothing fetched.
TEST_F(ClassWindowTest, ALocalDocumentShowsItsRealPagesFromItsFile) {
  CData::Instance().SetLiveMode(CUploadFileDlg::kClassTypeLocal);
  std::filesystem::path pdf = std::filesystem::path(GetDataFolder()) / "two pages.pdf";
  {
    // The inner block ends the painter and then the writer, which completes the file before the
    // window opens it.
    QPdfWriter writer(QString::fromStdString(pdf.string()));
    QPainter painter(&writer);
    // Red for the first page and blue for the second, so one pixel tells which page is on the
    // screen.
    painter.fillRect(QRect(0, 0, 3000, 3000), Qt::red);
    writer.newPage();
    painter.fillRect(QRect(0, 0, 3000, 3000), Qt::blue);
  }
  ASSERT_TRUE(uitest::Click(C().btnMyDoc));
  ASSERT_TRUE(W().Documents().DocumentPopup().OpenLocalFile(pdf.wstring()));  // as the open dialog hands it over
  ASSERT_TRUE(uitest::PumpUntil([&] { return C().lblPageState->GetText() == L"1/2"; }))
      << WideToUtf8(C().lblPageState->GetText());

  ASSERT_TRUE(uitest::Click(C().btnNextPage));
  ASSERT_TRUE(uitest::PumpUntil([&] { return C().lblPageState->GetText() == L"2/2"; }));
  COfficePreviewHost* preview = C().whiteBoardUI->GetPreview();
  // The page label can change before the picture is ready, so the wait is for the background of
  // item 1, the second page.
  ASSERT_TRUE(uitest::PumpUntil([&] {
    return preview->IsVisible() && preview->GetCount() == 2 && !preview->GetItemAt(1)->GetBkImage().empty();
  })) << "page 2 is drawn from the file";
  // Positions are read from the controls below and must match the picture taken, so the layout is
  // brought up to date first.
  W().GetPaintManagerUI().UpdateLayout();
  std::string shotPath = GetDataFolder() + "/shot.png";
  ASSERT_TRUE(uitest::SaveWindowPng(W(), shotPath));
  QImage shot(QString::fromStdString(shotPath));
  const RECT& area = preview->GetPos();
  const RECT& page = preview->GetItemAt(1)->GetPos();
  EXPECT_TRUE(page.top >= area.top && page.bottom <= area.bottom) << "the last page is scrolled into view";
  // A point 40 pixels inside the page avoids its edge, and the mask drops the alpha byte: blue
  // leaves 0x0000FF, the first page would give 0xFF0000.
  EXPECT_EQ(shot.pixel(page.left + 40, page.top + 40) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(NewLog().find("0002.png"), std::string::npos) << "nothing fetched for a page of the file:\n" << NewLog();
}
