// End-to-end tests: a real `vistrel` process, a real local socket, the SDK stand-in's record.
#include "BridgeClient.h"
#include "BridgeProcess.h"

#include <QDir>
#include <QLocalServer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vistreltest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Gives the text for "data". Request puts it into the message as a JSON string, so its quotes are
// escaped there once more.
QString Args(const QJsonObject& args) {
  return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

// The smallest set the bridge accepts; without "type" the SDK is called with 2.
QJsonObject OpenArgs() {
  return {{"account", "ana"}, {"schoolId", "1"}, {"courseId", "2"}, {"lessonId", "3"}};
}

// An "openClassroom" without arguments: answered with -1 at once, whatever came before.
QByteArray Probe() {
  return Request("openClassroom", "{}");
}

// The SDK's code unless a test sets others; no reply of the bridge's own carries it.
constexpr int kSentinelCode = 77;

// A complete "openClassroom": answered with kSentinelCode through the SDK's thread.
QByteArray Sentinel() {
  return Request("openClassroom", Args(OpenArgs()));
}

// The record expected from one setting() call: the starting values with `changes` laid over them
// key by key, so a test names only what differs.
json Settings(const char* changes) {
  json settings = json::parse(R"({"call":"setting","langue":0,"cameraMode":0,"videoMode":0,"socketType":1,
    "isAdaptDpi":true,"isRecordSystemSound":false,"isRecordDesktop":false,"defaultSaveFilesPath":""})");
  settings.update(json::parse(changes));
  return settings;
}

// A missing message becomes a text that equals no reply, so a timeout shows up in the failed
// comparison.
std::string Text(const std::optional<QByteArray>& message) {
  return message ? message->toStdString() : "<nothing arrived>";
}

class VistrelTest : public ::testing::Test {
protected:
  // Runs before the first fixture is built, and with it m_client, whose socket needs the
  // application object.
  static void SetUpTestSuite() { EnsureCoreApplication(); }

  // Unless told otherwise: diagnostics on, calls recorded, and 77 as the result code of each
  // opened classroom.
  void Start(const BridgeOptions& options = {true, true, std::to_string(kSentinelCode)}) {
    m_bridge = std::make_unique<BridgeProcess>(options);
    ASSERT_TRUE(m_client.Connect(m_bridge->Name()));
  }

  std::string Next(BridgeClient& client) { return Text(client.Next()); }
  std::string Next() { return Next(m_client); }

  // A reply owed to nothing sent before would arrive ahead of the sentinel's.
  void ExpectOnlyTheSentinelAnswered(BridgeClient& client) {
    // The sentinel reaches the SDK itself, so it adds one record and one "response: 77" line to
    // whatever a test counts afterwards.
    client.Send(Sentinel());
    EXPECT_EQ(Next(client), Response(kSentinelCode).toStdString());
  }
  void ExpectOnlyTheSentinelAnswered() { ExpectOnlyTheSentinelAnswered(m_client); }

  // Standard output trails the socket; once the line is there, so is everything before it.
  bool WaitForOutputOf(const char* line) { return m_bridge->WaitForCount(line, 1); }
  bool WaitForSentinelOutput() { return WaitForOutputOf("response: 77\n"); }

  // Declared before the client, so the client's socket is closed before the bridge is killed.
  std::unique_ptr<BridgeProcess> m_bridge;
  BridgeClient m_client;
};

TEST_F(VistrelTest, OpensAClassroomAndForwardsEveryResultCodeInOrder) {
  std::vector<int> codes;
  std::string codeList;
  for (int i = 0; i < 20; ++i) {
    // Runs from -10 to 47 in steps of 3. The fourth code is -1, the same number the bridge sends
    // for missing arguments, and has to be forwarded like the others.
    codes.push_back(i * 3 - 10);
    codeList += (i ? "," : "") + std::to_string(codes.back());
  }
  Start({true, true, codeList});

  // 18446744073709551615 is 2^64 - 1, the largest id that fits. The account has characters outside
  // ASCII, which must reach the SDK unchanged.
  QJsonObject args{{"account", "学生01"}, {"schoolId", "18446744073709551615"}, {"courseId", "2"},
                   {"lessonId", "3"}, {"type", 5}};
  m_client.Send(Request("openClassroom", Args(args)));
  for (int code : codes)
    ASSERT_EQ(Next(), Response(code).toStdString());

  args.remove("type");
  m_client.Send(Request("openClassroom", Args(args)));
  for (int code : codes)
    ASSERT_EQ(Next(), Response(code).toStdString());

  // Read without waiting: the replies are in, and the test relies on a call being recorded before
  // its codes are reported.
  const auto records = m_bridge->Records();
  ASSERT_EQ(records.size(), 2u);
  json expected{{"call", "openClassroom"}, {"account", "学生01"}, {"schoolId", std::numeric_limits<uint64_t>::max()},
                {"courseId", 2}, {"lessonId", 3}, {"type", 5}};
  EXPECT_EQ(records[0], expected);
  expected["type"] = 2;
  EXPECT_EQ(records[1], expected);
  // 47 ends each of the two rounds, so its second line means that both were written out.
  EXPECT_TRUE(m_bridge->WaitForCount("response: 47\n", 2));
}

TEST_F(VistrelTest, AnswersMinusOneWhenAnArgumentIsMissingOrZero) {
  Start();
  struct Case {
    const char* name;
    const char* key;
    QJsonValue value;  // Undefined: the key is removed
  };
  // The letter, the sign and the space fail the digit check in ReadId, whereas
  // 18446744073709551616 (2^64) passes it and fails in the conversion. A number where a text is
  // expected reads as an empty text.
  const std::vector<Case> cases = {
      {"school id as a number", "schoolId", 1},
      {"no account", "account", QJsonValue::Undefined},
      {"empty account", "account", ""},
      {"account as a number", "account", 5},
      {"zero course id", "courseId", "0"},
      {"no lesson id", "lessonId", QJsonValue::Undefined},
      {"lesson id with a letter", "lessonId", "12a"},
      {"negative lesson id", "lessonId", "-3"},
      {"lesson id with a space", "lessonId", " 3"},
      {"empty lesson id", "lessonId", ""},
      {"school id past 64 bits", "schoolId", "18446744073709551616"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes one argument of a complete set, so the -1 can only be due to that one.
    QJsonObject args = OpenArgs();
    if (c.value.isUndefined())
      args.remove(c.key);
    else
      args[c.key] = c.value;
    m_client.Send(Request("openClassroom", Args(args)));
    EXPECT_EQ(Next(), Response(-1).toStdString());
  }
  ExpectOnlyTheSentinelAnswered();
  // The one record is the sentinel's; none of the cases got as far as the SDK.
  EXPECT_EQ(m_bridge->Records().size(), 1u);
  const int probes = static_cast<int>(cases.size());
  // The wait is content with more lines than that, so the exact number is compared afterwards.
  ASSERT_TRUE(m_bridge->WaitForCount("parameter not all\n", probes));
  EXPECT_EQ(m_bridge->CountInOutput("parameter not all\n"), probes);
}

TEST_F(VistrelTest, ReportsAFormatErrorWithoutAReplyWhenTheDataIsNoObject) {
  Start();
  // Here "data" is an object instead of a string holding its JSON text, which the bridge treats
  // like the empty text further down.
  const QByteArray dataAsObject = QJsonDocument(QJsonObject{{"type", "openClassroom"}, {"data", OpenArgs()}})
                                      .toJson(QJsonDocument::Compact) + '\f';
  m_client.Send(dataAsObject + Request("openClassroom", "[1]") + Request("openClassroom", "not json") +
                Request("openClassroom", ""));
  ExpectOnlyTheSentinelAnswered();
  ASSERT_TRUE(WaitForSentinelOutput());
  // One line each for the object, the array, the text that is not JSON and the empty text.
  EXPECT_EQ(m_bridge->CountInOutput("parameter format error\n"), 4);
  EXPECT_EQ(m_bridge->Records().size(), 1u);
}

TEST_F(VistrelTest, KeepsConfigValuesBetweenPartialUpdates) {
  Start();
  const QByteArray dataAsObject =
      QJsonDocument(QJsonObject{{"type", "config"}, {"data", QJsonObject{{"langue", 9}}}}).toJson(QJsonDocument::Compact);
  m_client.Send(Request("config", R"({"isRecordDesktop":true,"cameraMode":4})"));
  m_client.Send(Request("config", "{}"));
  // The 9 must not turn up in any record: an object in place of the text counts as no arguments,
  // and setting() is called with the values unchanged.
  m_client.Send(dataAsObject + '\f');
  // Three values are of the wrong kind and are replaced instead of ignored: cameraMode falls from
  // 4 to 0, socketType from 1 to 0, and isAdaptDpi from true to false.
  m_client.Send(Request("config", R"({"langue":3,"cameraMode":2.5,"socketType":"4","isAdaptDpi":1,)"
                                  R"("isRecordSystemSound":true,"defaultSaveFilesPath":"/home/学生"})"));
  m_client.Send(Request("config", "not json"));
  m_client.Send(Request("config", R"({"videoMode":7,"defaultSaveFilesPath":5})"));
  // "config" has no reply to wait for, so the test waits for the records instead.
  ASSERT_TRUE(m_bridge->WaitForRecords(6));

  const json desktop = Settings(R"({"isRecordDesktop":true,"cameraMode":4})");
  const json mixed = Settings(R"({"isRecordDesktop":true,"langue":3,"socketType":0,"isAdaptDpi":false,
    "isRecordSystemSound":true,"defaultSaveFilesPath":"/home/学生"})");
  json last = mixed;
  last["videoMode"] = 7;
  // The 5 is no string, so it empties the path set two messages before.
  last["defaultSaveFilesPath"] = "";
  // Six messages make six calls; the second, third and fifth change nothing and repeat the record
  // before them.
  EXPECT_EQ(m_bridge->Records(), (std::vector<json>{desktop, desktop, desktop, mixed, mixed, last}));
  // Stays behind the comparison, since the sentinel adds a record of its own.
  ExpectOnlyTheSentinelAnswered();
}

TEST_F(VistrelTest, HandlesSeveralMessagesOfOneWriteInOrder) {
  Start();
  m_client.Send(Request("config", R"({"langue":1})") + Probe() + Sentinel() +
                Request("closeClassroom", R"({"isShowEvalPage":true})"));
  // The bridge answers the probe while handling it, but the sentinel's code has to pass through
  // the event queue, so -1 arrives first.
  EXPECT_EQ(Next(), Response(-1).toStdString());
  EXPECT_EQ(Next(), Response(kSentinelCode).toStdString());
  // Four messages leave three records, because the probe is refused before it reaches the SDK.
  ASSERT_TRUE(m_bridge->WaitForRecords(3));
  const auto records = m_bridge->Records();
  EXPECT_EQ(records[0]["call"], "setting");
  EXPECT_EQ(records[1]["call"], "openClassroom");
  EXPECT_EQ(records[2], json::parse(R"({"call":"closeClassroom","isShowEvalPage":true})"));
}

TEST_F(VistrelTest, ClosesTheClassroomOnlyWithItsKeyAndRaisesOnlyOpenClassroomWindows) {
  Start({true, true, ""});
  m_client.Send(Request("openClassroom", Args(OpenArgs())) + Request("active", ""));
  // "Quelorin" is the title the event filter gives a window on activation, so this line shows that
  // the filter has run as well.
  ASSERT_TRUE(m_bridge->WaitForCount("active: Quelorin\n", 1));

  const QByteArray closeAsObject = QJsonDocument(QJsonObject{{"type", "closeClassroom"},
                                                             {"data", QJsonObject{{"isShowEvalPage", true}}}})
                                       .toJson(QJsonDocument::Compact) + '\f';
  // Of the four close requests only the last has the key in a readable argument text. The "active"
  // after it should find no titled window, and the probe marks the end of the row.
  m_client.Send(Request("closeClassroom", "{}") + closeAsObject + Request("closeClassroom", "not json") +
                Request("closeClassroom", R"({"isShowEvalPage":false})") + Request("active", "") + Probe());
  // The probe is handled last, so its line means that the output of the requests before it is
  // complete.
  ASSERT_TRUE(WaitForOutputOf("parameter not all\n"));
  // Still the line from before the closing; the second "active" added none.
  EXPECT_EQ(m_bridge->CountInOutput("active: "), 1);
  const auto records = m_bridge->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], json::parse(R"({"call":"closeClassroom","isShowEvalPage":false})"));
}

TEST_F(VistrelTest, DropsBadInputWithoutAReplyAndKeepsServing) {
  Start();
  // In turn: broken JSON, JSON that is no object, an empty piece, requests lacking "type" or
  // "data", types that match no command, and bytes that are not UTF-8. The piece that begins with
  // a zero byte needs its length given, as a plain C string would end there.
  const std::vector<QByteArray> bad = {
      "{",
      "[]",
      "\"text\"",
      "42",
      "null",
      "",
      R"({"data":"{}"})",
      R"({"type":"config"})",
      R"({"type":"Config","data":"{}"})",
      R"({"type":"OPENCLASSROOM","data":"{}"})",
      R"({"type":5,"data":"{}"})",
      R"({"type":"reboot","data":"{}"})",
      QByteArray("\0\x01\xff\xfe{\"type\":\"config\"", 21),
      "\xc3\x28 invalid utf-8",
  };
  for (const QByteArray& message : bad)
    m_client.Send(message + '\f');
  ExpectOnlyTheSentinelAnswered();
  EXPECT_EQ(m_bridge->Records().size(), 1u);
  ASSERT_TRUE(WaitForSentinelOutput());
  // Counts "Config", "OPENCLASSROOM", 5 and "reboot"; the other pieces are turned away before
  // their type is looked at.
  EXPECT_EQ(m_bridge->CountInOutput("unknown type: "), 4);
}

TEST_F(VistrelTest, DropsPiecesLongerThanOneMebibyteAndKeepsLongMessagesWhole) {
  Start();
  const int limit = 1 << 20;
  // No form feed separates the run of letters from the request, so both are one piece and the
  // request has to vanish with it.
  m_client.Send(QByteArray(limit + 1, 'g') + Request("config", R"({"langue":4})"));
  // Exactly at the limit: this piece is delivered and then refused as broken JSON, so it adds no
  // line about a dropped message.
  m_client.Send(QByteArray(limit, '{') + '\f');
  // 921600 bytes, which leaves room for the rest of the message below 1048576.
  const std::string path(900 * 1024, 'p');
  m_client.Send(Request("config", Args({{"defaultSaveFilesPath", QString::fromStdString(path)}})));
  ExpectOnlyTheSentinelAnswered();

  const auto records = m_bridge->Records();
  ASSERT_EQ(records.size(), 2u);
  // A 4 here would mean that the tail of the dropped piece was taken for a message.
  EXPECT_EQ(records[0]["langue"], 0);
  EXPECT_EQ(records[0]["defaultSaveFilesPath"], path);
  ASSERT_TRUE(WaitForSentinelOutput());
  EXPECT_EQ(m_bridge->CountInOutput("message longer than 1 MiB dropped\n"), 1);
}

TEST_F(VistrelTest, PutsTogetherAMessageWrittenByteByByte) {
  Start();
  const QByteArray message = Request("config", R"({"langue":6})") + Probe();
  // Each byte is a write of its own, though the bridge may still find several of them in one read.
  for (char byte : message)
    m_client.Send(QByteArray(1, byte));
  // Messages are handled in order, so this reply means that the config before it is done.
  EXPECT_EQ(Next(), Response(-1).toStdString());
  ASSERT_TRUE(m_bridge->WaitForRecords(1));
  EXPECT_EQ(m_bridge->Records()[0]["langue"], 6);
}

TEST_F(VistrelTest, ForgetsTheUnfinishedMessageOfAClientThatLeaves) {
  Start();
  BridgeClient leaving;
  ASSERT_TRUE(leaving.Connect(m_bridge->Name()));
  // Joined with the bytes the next client sends, this would be a complete request that sets
  // "langue" to 8.
  leaving.Send(R"({"type":"config","data":"{\"langue\":)");
  leaving.Disconnect();

  BridgeClient next;
  ASSERT_TRUE(next.Connect(m_bridge->Name()));
  next.Send("8}\"}\f");
  ExpectOnlyTheSentinelAnswered(next);
  // Only the sentinel's record; a second one would mean that bytes of two connections were joined.
  EXPECT_EQ(m_bridge->Records().size(), 1u);
}

TEST_F(VistrelTest, KeepsServingAfter200ConnectAndDisconnectCycles) {
  Start();
  m_client.Disconnect();
  for (int i = 0; i < 200; ++i) {
    BridgeClient client;
    ASSERT_TRUE(client.Connect(m_bridge->Name())) << "cycle " << i;
    // Every other client leaves in the middle of a message, as this text has no form feed.
    if (i % 2)
      client.Send(R"({"type":"openClassroom","data":"{}")");
    client.Disconnect();
  }
  BridgeClient last;
  ASSERT_TRUE(last.Connect(m_bridge->Name()));
  ExpectOnlyTheSentinelAnswered(last);
  // A wait of 0 ms merely asks whether the process has ended.
  EXPECT_FALSE(m_bridge->Process().WaitExit(0ms));
}

TEST_F(VistrelTest, RepliesToTheNewestClientEvenAfterAnOlderOneLeaves) {
  Start();
  BridgeClient newer;
  ASSERT_TRUE(newer.Connect(m_bridge->Name()));
  // The reply proves that the bridge has taken the newer connection, which must come before the
  // older client sends again.
  ExpectOnlyTheSentinelAnswered(newer);

  m_client.Send(Probe());  // the older client is still heard, but the answer goes to the newer one
  EXPECT_EQ(Next(newer), Response(-1).toStdString());
  m_client.Disconnect();
  // The current client has to stay set when a different one disconnects.
  ExpectOnlyTheSentinelAnswered(newer);
  EXPECT_EQ(Text(m_client.Next(0ms)), "<nothing arrived>");
}

TEST_F(VistrelTest, ListensOnASocketOnlyItsUserMayOpenAndReplacesAStaleOne) {
  const QString name = UniqueSocketName();
  // The bridge puts a name without a slash into the temporary folder, so both sides mean the same
  // file.
  const std::string path = (QDir::tempPath() + "/" + name).toStdString();
  struct RemoveAtEnd {
    QString name;
    ~RemoveAtEnd() { QLocalServer::removeServer(name); }
  } removeAtEnd{name};  // declared before the bridge, so it runs after the bridge is killed
  {
    // A socket file left behind by a bridge that died.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and its last byte left out of the copy, so the path stays
    // zero-terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor does not remove the file that bind() created, and that makes it
    // stale.
    close(fd);
  }
  // Started without BridgeProcess, which picks a name of its own, whereas this name had to exist
  // beforehand. It also covers the long form of "-p".
  testsupport::ChildProcess bridge({(testsupport::BinDir() / "vistrel").string(), {"--parameter", name.toStdString()},
                                    {{"QT_QPA_PLATFORM", "offscreen"}}, {}});
  BridgeClient client;
  ASSERT_TRUE(client.Connect(name));
  client.Send(Probe());
  EXPECT_EQ(Next(client), Response(-1).toStdString());

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // 077 selects the permission bits of group and others, none of which may be set.
  EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
  EXPECT_EQ(info.st_uid, getuid());
}

TEST_F(VistrelTest, WritesNoDiagnosticsWithoutDebug) {
  Start({false, true, std::to_string(kSentinelCode)});
  // With "-d" the probe and the unknown type would each write a line.
  m_client.Send(Probe() + Request("active", "") + Request("reboot", "{}"));
  EXPECT_EQ(Next(), Response(-1).toStdString());
  ExpectOnlyTheSentinelAnswered();
  // Ended before the comparison, so that the output is complete when it is found empty.
  m_bridge->Process().Signal(SIGTERM);
  ASSERT_TRUE(m_bridge->Process().WaitExit(20s));
  EXPECT_EQ(m_bridge->Process().Stdout(), "");
}

TEST(VistrelCommandLine, EndsWhenItCannotListenAndLeavesAFileOfThatNameAlone) {
  testsupport::TempDataDir dir;
  const std::string file = (dir.Root() / "notes.txt").string();
  testsupport::WriteFile(file, "keep me");
  const std::string program = (testsupport::BinDir() / "vistrel").string();
  // Without "-p" the socket name is empty, which also holds for the case with "-c" and "-d". The
  // other two fail on a missing folder and on a file that is no socket.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-p", ""}, {"-p", "/no/such/folder/sock"},
                                               {"-c", "x", "-d"}, {"-p", file}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args.back());
    const auto result = testsupport::RunProcess({program, args, {{"QT_QPA_PLATFORM", "offscreen"}}, {}}, 20s);
    // A bridge that managed to listen would keep running into the time limit.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("vistrel: cannot listen on"), std::string::npos) << result.err;
  }
  EXPECT_EQ(testsupport::ReadFile(file), "keep me");
}

TEST(VistrelCommandLine, PrintsItsOptionsForHelp) {
  // The parser prints the help and ends the program itself, so no socket name is needed.
  const auto result = testsupport::RunProcess(
      {(testsupport::BinDir() / "vistrel").string(), {"--help"}, {{"QT_QPA_PLATFORM", "offscreen"}}, {}}, 20s);
  EXPECT_EQ(result.exitCode, 0);
  // The "<.>" comes from the "." that both options are given as the name of their value; it is not
  // a default.
  for (const char* text : {"-c, --config <.>", "set config", "-p, --parameter <.>", "class parameters",
                           "-d, --debug", "show console"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text << " in\n" << result.out;
}

}  // namespace
}  // namespace vistreltest
