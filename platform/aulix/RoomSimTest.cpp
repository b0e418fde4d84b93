// The engine against lumora-sim as a real process: join, scripted events in order with
// their payloads, student actions in the record file, losing and regaining the room.
#include "AulixApi.h"
#include "CMessageQueue.h"
#include "CSimProcess.h"
#include "ClassEvent.h"
#include "DocRecord.h"
#include "DocServerRecord.h"
#include "MemberRecord.h"
#include "ShapeRecord.h"
#include "TempDataDir.h"
#include "WaitUntil.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Guards both g_log and g_launch, because the engine's callbacks may run while the test body reads
// what they stored.
std::mutex g_logMutex;
std::vector<std::string> g_log;

// Joins tag and text into one "tag: text" line, so that LogContains can find a needle in either
// part.
void CaptureLog(int, const char* tag, const char* text) {
  std::lock_guard lock(g_logMutex);
  g_log.push_back(std::string(tag) + ": " + text);
}

std::string g_launch;

// Keeps the latest launch string only: a second launch would overwrite the first, and SetUp
// empties it between tests.
bool TakeLaunch(const char* launch) {
  std::lock_guard lock(g_logMutex);
  g_launch = launch;
  return true;
}

// Matches substrings, so a test names just the telling part of a log line. The lock is held for
// the whole search because an append from CaptureLog could move the vector's contents.
bool LogContains(const std::string& needle) {
  std::lock_guard lock(g_logMutex);
  for (const auto& line : g_log)
    if (line.find(needle) != std::string::npos)
      return true;
  return false;
}

// One handled event: the payload's values copied out before it went back to the engine.
struct Seen {
  // Stays -1 in the placeholder that Find returns when nothing matched.
  int event = -1;
  // Its pointer p is cleared by Next; the records it led to are found in the vectors below
  // instead.
  MsgPayload values;
  // At most one of the three vectors is filled, chosen by the event number; for other events they
  // all stay empty.
  std::vector<MemberRecord> members;
  std::vector<DocRecord> docs;
  std::vector<ShapeRecord> shapes;
};

class RoomSimTest : public ::testing::Test {
protected:
  void SetUp() override {
    {
      // The inner block releases the lock before InitLibrary runs. CaptureLog takes the same
      // non-recursive mutex, so a log line written during initialisation would otherwise block
      // forever.
      std::lock_guard lock(g_logMutex);
      g_log.clear();
      g_launch.clear();
    }
    InitLibrary(m_data.Root().c_str(), CaptureLog, nullptr);
  }
  // The room is logged out before the library is released. Tests that never join leave m_room
  // null, which LogoutClass accepts.
  void TearDown() override {
    LogoutClass(&m_room);
    ReleaseLib();
  }

  // Only the class id varies between tests. The launch string goes on naming class 1001 even when
  // another id is passed, so a refusal can be put down to the classId argument.
  void Join(const CSimProcess& sim, const char* classId = "1001") {
    m_room = LoginClass(classId, "小明", "5001", "0", "LoginTy=0&ClassID=1001&p=a|b|5001|x|e", m_window.Handle(),
                        sim.RoomAddresses().c_str(), "");
    ASSERT_NE(m_room, nullptr);
  }

  // The next engine event, handled the way the classroom window handles it.
  std::optional<Seen> Next(std::chrono::seconds timeout = std::chrono::seconds(20)) {
    // An empty result means that nothing arrived in time. Some tests wait for exactly that, to
    // show that the engine stays silent.
    auto message = m_window.Pop(timeout);
    if (!message)
      return std::nullopt;
    EXPECT_EQ(message->msg, WM_CLASS_COMMAND);
    auto* payload = reinterpret_cast<MsgPayload*>(message->lParam);
    // The event number travels in wParam and the payload's address in lParam. The payload is
    // copied by value here, so its strings and numbers outlive the hand-back below.
    Seen seen{static_cast<int>(message->wParam), *payload, {}, {}, {}};
    // The copied pointer would still lead to records of the payload that EventDone gives back, so
    // it is cleared to keep tests from following it.
    seen.values.p = nullptr;
    auto copy = [&](auto& into) {
      using Record = typename std::decay_t<decltype(into)>::value_type;
      const Record* first = payload->Records<Record>();
      // Four events carry a single record, and their i0 is not a count: the scripted chat message
      // has i0 = 0 and still brings its sender, so counting by i0 would lose that member. The list
      // events do give their length in i0, for example 1 for a member list with one student.
      int count = (seen.event == EV_MEMBER_JOINED || seen.event == EV_MEMBER_LEFT || seen.event == EV_CHAT_MESSAGE ||
                   seen.event == EV_MEMBER_FLAG)
                      ? (first ? 1 : 0)
                      : payload->i0;
      // When no record is attached to a single-record event, first is null and count is 0, which
      // is a valid empty range.
      into.assign(first, first + count);
    };
    // The event number alone tells which type the untyped records have, so an event must be listed
    // under the type it really carries.
    if (seen.event == EV_MEMBER_LIST || seen.event == EV_MEMBER_JOINED || seen.event == EV_CHAT_MESSAGE ||
        seen.event == EV_MEMBER_FLAG)
      copy(seen.members);
    if (seen.event == EV_DOC_LIST)
      copy(seen.docs);
    if (seen.event == EV_SHAPES)
      copy(seen.shapes);
    // Comes last, since the payload belongs to the engine again after this call and every copy
    // must have been made by then.
    if (m_room)
      m_room->EventDone(seen.event, payload);
    return seen;
  }

  // Events up to and including the first `event`.
  std::vector<Seen> Until(int event) {
    // Takes events off the queue through the first match, so a following call starts right after
    // it. The 20-second limit applies to each event anew and not to the whole wait. On a timeout
    // the test is marked as failed and the events gathered so far are returned.
    std::vector<Seen> seen;
    while (auto next = Next()) {
      seen.push_back(*next);
      if (next->event == event)
        return seen;
    }
    ADD_FAILURE() << "event " << event << " never came";
    return seen;
  }

  testsupport::TempDataDir m_data;
  CMessageQueue m_window;
  CClassRoom* m_room = nullptr;
};

// Reduces the events to their numbers, so that a whole sequence can be compared in one expectation
// and a mismatch prints both lists.
std::vector<int> Numbers(const std::vector<Seen>& events) {
  std::vector<int> numbers;
  for (const auto& seen : events)
    numbers.push_back(seen.event);
  return numbers;
}

// Returns the first match as a reference into the caller's vector, which therefore has to stay
// alive and unchanged while the result is used.
const Seen& Find(const std::vector<Seen>& events, int event) {
  for (const auto& seen : events)
    if (seen.event == event)
      return seen;
  // Static, because a reference to it leaves the function. Its record vectors are empty, so an
  // expectation that indexes them with at() throws instead of reading stray memory.
  static Seen none;
  ADD_FAILURE() << "no event " << event;
  return none;
}

}  // namespace

TEST_F(RoomSimTest, ScriptedClassArrivesInOrderAndActionsReachTheRoom) {
  auto record = m_data.Root() / "room.jsonl";
  CSimProcess sim("test-room.json", record);
  // SetUp passed no launch callback. This second call supplies TakeLaunch before the login, so it
  // is in place when the script sends its launch string.
  InitLibrary(m_data.Root().c_str(), CaptureLog, TakeLaunch);
  Join(sim);

  // The text event closes the script, so this collects the complete run for the order check and
  // for every lookup that follows.
  auto events = Until(EV_TEXT);
  EXPECT_EQ(Numbers(events), (std::vector<int>{EV_ROOM_ENTERED, EV_MEMBER_LIST, EV_MEMBER_JOINED, EV_CLASS_STATE,
                                               EV_MEMBER_JOINED, EV_DOC_LIST, EV_PAGE_SHOWN, EV_SHAPES,
                                               EV_CHAT_MESSAGE, EV_QUIZ, EV_CHAT_SWITCH, EV_TEXT}));
  const Seen& list = Find(events, EV_MEMBER_LIST);
  ASSERT_EQ(list.members.size(), 1u);
  EXPECT_EQ(list.members[0].userId, "5001");
  EXPECT_EQ(list.members[0].name, "小明");
  // Indexed directly because two members join: position 2 is the student and position 4 the
  // teacher, while Find would return the student.
  EXPECT_EQ(events[4].members.at(0).name, "王老师");
  EXPECT_TRUE(events[4].members.at(0).cam);
  EXPECT_EQ(Find(events, EV_CLASS_STATE).values.s0, "1");

  const Seen& docs = Find(events, EV_DOC_LIST);
  ASSERT_EQ(docs.docs.size(), 1u);
  EXPECT_EQ(docs.docs[0].number, "0002");
  EXPECT_EQ(docs.docs[0].pageCount, 3);
  EXPECT_EQ(docs.docs[0].pageUrl, sim.HttpBase() + "/docs/0002/xxxx.png");
  // A page key is four digits of document number and four of page number, so this is page 1 of
  // document 0002 from the list above.
  EXPECT_EQ(Find(events, EV_PAGE_SHOWN).values.s0, "00020001");

  const Seen& shapes = Find(events, EV_SHAPES);
  ASSERT_EQ(shapes.shapes.size(), 1u);
  EXPECT_EQ(shapes.shapes[0].operation, "shapeAdd");
  EXPECT_EQ(shapes.shapes[0].shapeType, 1u);
  // Colours are 0x00RRGGBB, so this is pure green.
  EXPECT_EQ(shapes.shapes[0].color, 0x00FF00u);
  EXPECT_EQ(shapes.shapes[0].lineWidth, 6);
  EXPECT_EQ(shapes.shapes[0].author, "t1");
  ASSERT_EQ(shapes.shapes[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(shapes.shapes[0].points[1].x, 1.0f);

  const Seen& chat = Find(events, EV_CHAT_MESSAGE);
  EXPECT_EQ(chat.values.i0, 0);
  EXPECT_EQ(chat.members.at(0).key, "t1");
  // The "<" typed in the message must arrive escaped as "&lt;", or it would be taken for markup
  // when the chat is shown.
  EXPECT_NE(chat.values.s0.find("<span>大家好 a&lt;b </span>"), std::string::npos) << chat.values.s0;
  EXPECT_NE(chat.values.s0.find("/liveclass/teacher/assets/images/chat/1.png"), std::string::npos);
  EXPECT_EQ(Find(events, EV_QUIZ).values.i0, 1);
  EXPECT_EQ(Find(events, EV_QUIZ).values.i1, 1);
  EXPECT_EQ(Find(events, EV_TEXT).values.s0, "end of script");
  // The bad lines in between were dropped and reported.
  EXPECT_TRUE(LogContains("ignored room line (not a JSON object)"));
  EXPECT_TRUE(LogContains("ignored room line (unknown event 77)"));
  {
    // A launch string from the room reached the host's entry point, before the last event.
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(g_launch, "LoginTy=0&ClassID=1001&p=a|b|5001|x|e");
  }

  // Both actions come back as events. The chat goes out first, so its echo is expected among the
  // events gathered before the quiz statistics.
  m_room->SendChat("<TextFlow><p><span>老师好</span></p></TextFlow>", 0);
  m_room->SubmitAnswer("1", "B", "小明");
  auto echoed = Until(EV_QUIZ_STATS);
  const Seen& ownChat = Find(echoed, EV_CHAT_MESSAGE);
  EXPECT_EQ(ownChat.members.at(0).userId, "5001");
  const Seen& stats = echoed.back();
  EXPECT_EQ(stats.values.i0, 1);
  EXPECT_EQ(stats.values.i2, 1);  // one vote for B
  // The record file is written by another process and may lag behind the events, so it is polled
  // until both actions are in it. Only then is it read again for the remaining checks.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    std::string lines = testsupport::ReadFile(record);
    return lines.find(R"("answer":"B")") != std::string::npos && lines.find("老师好") != std::string::npos;
  }));
  std::string lines = testsupport::ReadFile(record);
  EXPECT_NE(lines.find(R"("type":"chat")"), std::string::npos);
  EXPECT_NE(lines.find(R"("questionType":"1")"), std::string::npos);
  EXPECT_EQ(lines.find("LoginTy="), std::string::npos);  // the launch string is not written down
}

TEST_F(RoomSimTest, DiagnosticRequestsAreAnsweredWithWhatTheRoomMeasured) {
  auto sim = std::make_unique<CSimProcess>("test-dialogs.json", m_data.Root() / "room.jsonl");
  Join(*sim);
  auto entered = Until(EV_QUIZ);
  EXPECT_EQ(Find(entered, EV_QUIZ).values.i2, 3);  // options offered
  // Gives the engine a document server with a known rate, so that the answer to code 4 can be
  // checked exactly: it must name this host and port followed by "42 ms".
  DocServerRecord server;
  server.host = "127.0.0.1";
  server.port = static_cast<std::uint16_t>(sim->HttpPort());
  server.rate = 42;
  m_room->SetDocServers({server});
  const std::string port = std::to_string(sim->RoomPort());
  // The code is what the room asks for, the kind is what the answer carries in i0. They are not
  // always equal: codes 4 and 5 are both answered with kind 1.
  struct Case {
    int code, kind;
    std::string needle;
  };
  for (const Case& c : {Case{4, 1, "127.0.0.1:" + std::to_string(sim->HttpPort()) + " 42 ms"},
                        Case{7, 7, "上行: 127.0.0.1:" + port + "/media 往返 "}, Case{3, 3, "麦克风: 未打开"},
                        Case{1, 1, "媒体网关: 127.0.0.1:" + port + "/media\n往返时间: "}, Case{5, 1, "已切换下行线路\n上行"},
                        Case{2, 2, "房间连接: 127.0.0.1:" + port}}) {
    // Each request is answered before the next is made, so the last event Until returns belongs to
    // this code.
    m_room->DiagnosticRequest(c.code);
    const Seen answer = Until(EV_COMMAND).back();
    EXPECT_EQ(answer.values.i0, c.kind) << c.code;
    EXPECT_NE(answer.values.s0.find(c.needle), std::string::npos) << c.code << ": " << answer.values.s0;
    EXPECT_EQ(answer.values.s0.find(" 未知"), std::string::npos) << answer.values.s0;  // a measured round trip
    if (c.code == 2) {
      EXPECT_EQ(answer.values.s2, "127.0.0.1:" + port + "/proxy");
      EXPECT_NE(answer.values.s1, "127.0.0.1");  // this machine's address, not the room's view of it
    }
  }
}

TEST_F(RoomSimTest, LostRoomIsReportedAndRejoinedWhenItComesBack) {
  auto record = m_data.Root() / "room.jsonl";
  auto sim = std::make_unique<CSimProcess>("test-room.json", record);
  // Read while the simulator object still exists, because the replacement has to listen on the
  // same two ports.
  int httpPort = sim->HttpPort(), roomPort = sim->RoomPort();
  Join(*sim);
  Until(EV_ROOM_ENTERED);

  // A killed process cannot take leave of the engine, so the loss has to be noticed from the
  // broken connection.
  sim->Process().Signal(SIGKILL);
  sim->Process().WaitExit(std::chrono::seconds(10));
  Until(EV_CONNECTION_LOST);
  // Destroyed before its replacement is built. Plain assignment would start the new simulator
  // first, while the old object still existed.
  sim.reset();

  // Same ports: the room is back where the engine looks for it.
  sim = std::make_unique<CSimProcess>("test-room.json", record, httpPort, roomPort);
  auto again = Until(EV_ROOM_ENTERED);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back().event, EV_ROOM_ENTERED);
  // One loss report for the whole outage, however many attempts it took.
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(RoomSimTest, RefusedLoginIsReportedOnceAndNotRetried) {
  CSimProcess sim("test-refuse.json", m_data.Root() / "room.jsonl");
  Join(sim);
  // Next and not Until, so that an event arriving ahead of the refusal fails the test instead of
  // being skipped.
  auto refused = Next();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->event, EV_LOGIN_NOTICE);
  EXPECT_EQ(refused->values.i0, 1);
  EXPECT_EQ(refused->values.s0, "课堂已结束");
  // A retry would knock again within 200 ms and be refused again.
  EXPECT_FALSE(Next(std::chrono::seconds(2)));
}

TEST_F(RoomSimTest, WrongClassIsRefusedWithResultZero) {
  CSimProcess sim("test-room.json", m_data.Root() / "room.jsonl");
  Join(sim, "4242");
  auto refused = Next();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->event, EV_LOGIN_NOTICE);
  // Result 0 sets this refusal apart from the ended class in the test above, which arrives as the
  // same event with result 1.
  EXPECT_EQ(refused->values.i0, 0);
  EXPECT_FALSE(refused->values.s0.empty());
}

TEST_F(RoomSimTest, OverlongLineIsSkippedAndTheConnectionStays) {
  CSimProcess sim("test-long-line.json", m_data.Root() / "room.jsonl");
  Join(sim);
  // Takes the entry off the queue first, so the events checked below all come from after the
  // connection was established.
  Until(EV_ROOM_ENTERED);
  auto events = Until(EV_TEXT);
  EXPECT_EQ(events.back().values.s0, "after the long line");
  for (const Seen& seen : events)
    EXPECT_NE(seen.event, EV_CONNECTION_LOST);
  // The limit is 1024 * 1024 bytes. The text event above shows that lines following the skipped
  // one are still decoded.
  EXPECT_TRUE(LogContains("room line longer than 1048576 bytes, skipped"));
}

TEST_F(RoomSimTest, KickedStudentIsToldWhyAndNotReconnected) {
  CSimProcess sim("test-kick.json", m_data.Root() / "room.jsonl");
  Join(sim);
  auto events = Until(EV_REMOVED);
  EXPECT_EQ(events.back().values.i0, 0);
  EXPECT_EQ(events.back().values.s0, "您被请出了教室");
  EXPECT_FALSE(Next(std::chrono::seconds(2))) << "no loss report and no new entry after being sent out";
}

TEST_F(RoomSimTest, DemoClassPlaysToItsEndWithoutABadLine) {
  CSimProcess sim("demo.json", m_data.Root() / "room.jsonl", 0, 0, 60.0);
  Join(sim);
  std::vector<int> numbers;
  // Ends at class state "2", or after 20 seconds without an event. In the second case the last
  // number is normally not a class state and the check below fails.
  while (auto next = Next()) {
    numbers.push_back(next->event);
    if (next->event == EV_CLASS_STATE && next->values.s0 == "2")
      break;
  }
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back(), EV_CLASS_STATE);
  // Asks only that each kind of event occurred at least once; their order and number are left to
  // the script.
  for (int event : {EV_SHAPES, EV_PAGE_SHOWN, EV_CHAT_MESSAGE, EV_QUIZ, EV_QUIZ_STATS, EV_POINTER, EV_CLASS_MUSIC,
                    EV_VOICE_MODE, EV_CHAT_SWITCH, EV_TOP_MESSAGE, EV_MEMBER_FLAG, EV_MEMBER_LEFT})
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), event), numbers.end()) << "event " << event;
  EXPECT_FALSE(LogContains("ignored room line"));
}

TEST_F(RoomSimTest, LoginWithoutWindowOrWithBadAddressFails) {
  EXPECT_EQ(LoginClass("1001", "n", "5001", "0", "", nullptr, "127.0.0.1:1/proxy", ""), nullptr);
  EXPECT_EQ(LoginClass("1001", "n", "5001", "0", "", m_window.Handle(), "no-port/proxy|x", ""), nullptr);
  // Port 99999 lies above 65535, the highest TCP port, so the address must be rejected although it
  // has the right form.
  EXPECT_EQ(LoginClass("1001", "n", "5001", "0", "", m_window.Handle(), "h:99999/proxy", ""), nullptr);
  CClassRoom* none = nullptr;
  LogoutClass(&none);  // harmless
  LogoutClass(nullptr);
}
