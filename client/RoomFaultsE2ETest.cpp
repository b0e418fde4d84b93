// The faults a real room produces, end to end: lumora as a real process against a real
// lumora-sim that stalls, dies and comes back, sends bad and huge lines, or is besieged by
// thousands of connections. What the student sees is read from the client's log and its
// window pictures, what the room got from the simulator's record.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "SnapshotFolder.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A sanitized build keeps shadow memory and quarantined blocks: its bounds are wider. GCC
// names AddressSanitizer with a macro, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ADDRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LUMORA_ADDRESS_SANITIZED)
constexpr long kMemoryScale = 3;
#else
constexpr long kMemoryScale = 1;
#endif

size_t Count(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// Resident memory of a process in MiB, or -1 when it is gone.
long ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6)) / 1024;
  return -1;
}

// The log's lines from the first one holding `from` on.
std::string After(const std::string& log, const std::string& from) {
  size_t at = log.find(from);
  return at == std::string::npos ? std::string() : log.substr(at);
}

class RoomFaultsE2ETest : public ::testing::Test {
protected:
  void TearDown() override {
    for (int fd : m_held)
      close(fd);
  }

  void StartSim(const std::string& scenario, int httpPort = 0, int roomPort = 0) {
    m_scenario = scenario;
    m_sim = std::make_unique<CSimProcess>(scenario, m_record, httpPort, roomPort);
  }

  // SIGKILL, then the same scenario again on the ports the first one had.
  void KillAndRestartSim(const std::function<void()>& whileDown) {
    int http = m_sim->HttpPort(), room = m_sim->RoomPort();
    m_sim->Process().Signal(SIGKILL);
    ASSERT_TRUE(m_sim->Process().WaitExit(10s));
    whileDown();
    m_sim = std::make_unique<CSimProcess>(m_scenario, m_record, http, room);
  }

  void StartLumora() {
    fs::path deploy = m_home.Root() / "deploy.ini";
    WriteFile(deploy, m_sim->DeploySettings());
    ProcessSpec spec;
    spec.program = m_program.Program().string();
    spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
    spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()},
                {"LUMORA_SNAPSHOT_DIR", m_shots.Folder().string()}, {"LUMORA_SNAPSHOT_SECONDS", "1"}};
    m_lumora = std::make_unique<ChildProcess>(spec);
  }

  std::string Log() const { return ReadFile(m_home.DataHome() / "LumoraStu" / "LumoraStu.log"); }
  bool WaitLog(const std::string& text, size_t times = 1, std::chrono::milliseconds timeout = 30s) const {
    return WaitUntil([&] { return Count(Log(), text) >= times; }, timeout, 20ms);
  }
  bool LumoraRunning() { return !m_lumora->WaitExit(0ms).has_value(); }

  std::vector<nlohmann::json> Recorded(const std::string& type) const {
    std::vector<nlohmann::json> actions;
    std::ifstream in(m_record);
    for (std::string line; std::getline(in, line);) {
      auto action = nlohmann::json::parse(line, nullptr, false);
      if (!action.is_discarded() && action.value("type", "") == type)
        actions.push_back(action);
    }
    return actions;
  }
  bool WaitRecorded(const std::string& type, size_t times, std::chrono::milliseconds timeout = 30s) const {
    return WaitUntil([&] { return Recorded(type).size() >= times; }, timeout, 20ms);
  }

  // The number of a picture taken wholly after this call.
  int NextShot() {
    int next = m_shots.Count() + 2;
    EXPECT_TRUE(WaitUntil([&] { return m_shots.Count() > next; }, 20s)) << "the window stopped taking pictures";
    return next;
  }
  QImage Picture(int number) const { return QImage(m_shots.Picture(number).string().c_str()); }

  void LeaveCleanly() {
    m_lumora->Signal(SIGINT);
    std::optional<int> code = m_lumora->WaitExit(30s);
    ASSERT_TRUE(code.has_value()) << "the client hangs on leaving";
    EXPECT_EQ(*code, 0) << m_lumora->Stderr();
  }

  void ExpectTheClassGoesOnThroughHostilePages();

  TempDataDir m_home;
  PrivateProgramFolder m_program;
  fs::path m_record = m_home.Root() / "actions.jsonl";
  SnapshotFolder m_shots{m_home.Root() / "shots"};
  std::string m_scenario;
  std::unique_ptr<CSimProcess> m_sim;
  std::unique_ptr<ChildProcess> m_lumora;
  std::vector<int> m_held;  // sockets of a siege
};

// Pictures are read with Qt's image readers.
class PictureApp {
public:
  PictureApp() : m_app(m_argc, m_argv) {}

private:
  int m_argc = 1;
  char m_name[5] = "test";
  char* m_argv[2] = {m_name, nullptr};
  QGuiApplication m_app;
};

// The chat messages and class states a log shows, in order.
std::vector<std::string> ChatAndStates(const std::string& log) {
  std::vector<std::string> seen;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find("WM_CLASS_COMMAND cmd:16") != std::string::npos)
      seen.push_back("chat");
    else if (size_t at = line.find("class state "); at != std::string::npos)
      seen.push_back(line.substr(at + 6));
  }
  return seen;
}

// Pixels of the middle of the whiteboard that are not its white: the reconnect animation
// shows there.
int MarkedCentre(const QImage& window) {
  int marked = 0;
  QPoint centre(window.width() * 42 / 100, window.height() / 2);
  for (int y = centre.y() - 40; y < centre.y() + 40; ++y)
    for (int x = centre.x() - 40; x < centre.x() + 40; ++x)
      marked += window.pixel(x, y) != qRgb(255, 255, 255);
  return marked;
}

TEST_F(RoomFaultsE2ETest, AStalledRoomLosesNothingAndTheClientWaitsItOut) {
  StartSim("test-room-stall.json");
  StartLumora();
  ASSERT_TRUE(WaitLog("WM_CLASS_COMMAND cmd:38")) << Log();
  ASSERT_TRUE(m_sim->Process().WaitForOutput("the room stalls for 20000 ms", 10s));

  // While the room says nothing, the window goes on (it still takes its pictures), the
  // student's speed test answer goes out, and nobody gives the connection up.
  NextShot();
  NextShot();
  EXPECT_EQ(m_sim->Process().Stderr().find("goes on after a stall"), std::string::npos) << "the stall ended early";
  EXPECT_TRUE(LumoraRunning());
  EXPECT_EQ(Count(Log(), "WM_CLASS_COMMAND cmd:16"), 1u) << "an event came through the stall";

  ASSERT_TRUE(WaitLog("class state 1", 2, 40s)) << Log();
  EXPECT_EQ(Log().find("connection to the room lost"), std::string::npos) << "a silent room is no lost room";
  // Everything said during the stall and after it arrives, once and in order.
  std::string afterStall = After(Log(), "WM_CLASS_COMMAND cmd:38");
  EXPECT_EQ(ChatAndStates(afterStall), (std::vector<std::string>{"chat", "state 3", "chat", "chat", "state 1"}))
      << afterStall;

  // The speed test took 5 s and ended in the middle of the stall; the room read its
  // answer when it came back (the stall began 1 s after the entry and lasted 20 s).
  ASSERT_TRUE(WaitRecorded("docServers", 1, 10s)) << ReadFile(m_record);
  auto login = Recorded("login"), servers = Recorded("docServers");
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_GE(servers[0]["t"].get<long>() - login[0]["t"].get<long>(), 20000) << ReadFile(m_record);
  EXPECT_EQ(login.size(), 1u) << "the client logged in again during the stall";

  LeaveCleanly();
  EXPECT_TRUE(WaitRecorded("logout", 1, 10s)) << ReadFile(m_record);
}

TEST_F(RoomFaultsE2ETest, ARestartedRoomBringsTheClassBackWithoutDuplicateChat) {
  StartSim("test-room-restart.json");
  StartLumora();
  ASSERT_TRUE(WaitLog("WM_CLASS_COMMAND cmd:11")) << Log();
  EXPECT_TRUE(WaitLog("chat history of 2 lines, 2 entries in the list")) << Log();
  PictureApp pictures;
  int before = NextShot();

  int during = 0;
  KillAndRestartSim([&] {
    ASSERT_TRUE(WaitLog("connection to the room lost, reconnecting")) << Log();
    ASSERT_TRUE(WaitLog("WM_CLASS_COMMAND cmd:2")) << Log();
    during = NextShot();
  });
  EXPECT_EQ(MarkedCentre(Picture(before)), 0) << "no animation while the class runs";
  EXPECT_GT(MarkedCentre(Picture(during)), 100) << "the reconnect animation shows over the whiteboard";

  ASSERT_TRUE(WaitRecorded("login", 2)) << ReadFile(m_record);
  ASSERT_TRUE(WaitLog("WM_CLASS_COMMAND cmd:11", 2)) << Log();
  // The restarted room sent its members and chat history again: the list holds each once.
  std::string back = After(Log(), "connection to the room lost");
  EXPECT_EQ(Count(back, "chat history of 2 lines, 2 entries in the list"), 1u) << back;
  EXPECT_EQ(Count(back, "class state 1"), 1u) << back;
  EXPECT_EQ(MarkedCentre(Picture(NextShot())), 0) << "the animation ends when the class is back";
  EXPECT_TRUE(LumoraRunning());
  LeaveCleanly();
}

TEST_F(RoomFaultsE2ETest, BadHugeAndFloodingLinesAreSurvivedWithBoundedMemory) {
  StartSim("test-room-bad-lines.json");
  StartLumora();
  // The overlong line costs that line only: the student stays on the same connection.
  ASSERT_TRUE(WaitLog("room line longer than 1048576 bytes, skipped")) << Log();
  std::string log = Log();
  EXPECT_GE(Count(log, "ignored room line (not a JSON object): this line is no JSON"), 1u) << log;
  EXPECT_GE(Count(log, "ignored room line (bad numbers or strings in event 4)"), 1u) << log;
  EXPECT_GE(Count(log, "ignored room line (not a JSON object): [[[["), 1u) << "the deep line" << log;

  // 10,000 shapes in 100 lines within a second, every one of them taken; class state 3 comes
  // after the overlong line.
  ASSERT_TRUE(WaitLog("class state 3", 1, 60s)) << Log();
  EXPECT_EQ(Count(Log(), "class state 2"), 0u) << "the deep line was taken";
  EXPECT_EQ(Count(Log(), "WM_CLASS_COMMAND cmd:46"), 100u);
  EXPECT_EQ(Count(Log(), "connection to the room lost"), 0u) << Log();
  EXPECT_EQ(Recorded("login").size(), 1u) << ReadFile(m_record);
  long resident = ResidentMiB(m_lumora->Pid());
  std::cout << "lumora resident after the flood: " << resident << " MiB\n";
  EXPECT_GT(resident, 0);
  EXPECT_LT(resident, 400 * kMemoryScale);
  EXPECT_TRUE(LumoraRunning());
  LeaveCleanly();
}

TEST_F(RoomFaultsE2ETest, TheRoomServesItsStudentThroughASiegeOfConnectionsAndGarbage) {
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  // The simulator takes its hard limit too; both keep some descriptors for themselves.
  size_t siege = std::min<size_t>(10000, files.rlim_max > 200 ? files.rlim_max - 200 : 0);
  if (siege < 10000)
    std::cout << "the descriptor limit " << files.rlim_max << " allows a siege of " << siege << " connections\n";
  size_t onWeb = siege / 10;

  StartSim("test-room-siege.json");
  StartLumora();
  ASSERT_TRUE(WaitRecorded("invitation", 1)) << ReadFile(m_record);
  long residentBefore = ResidentMiB(m_sim->Process().Pid());

  std::string roomGarbage = "GET / HTTP/1.1\r\n\x01\x02\xff\xfe{\"type\":\n{\"type\":\"chat\",\"text\":\"x\"}\n" +
                            std::string(2048, '\x7f') + "\n" + std::string(1024, 'z');
  std::string webGarbage = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 NOT HTTP\r\n%%%%: ::\r\n\r\n";
  for (size_t k = 0; k < siege; ++k) {
    bool web = k < onWeb;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0) << "socket " << k << ": " << std::strerror(errno);
    m_held.push_back(fd);
    linger reset{1, 0};  // no TIME_WAIT left behind on this side
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(web ? m_sim->HttpPort() : m_sim->RoomPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "connection " << k << ": " << std::strerror(errno);
    const std::string& garbage = web ? webGarbage : roomGarbage;
    ASSERT_EQ(send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL), static_cast<ssize_t>(garbage.size()));
  }
  ASSERT_TRUE(m_sim->Process().WaitForOutput("ignored malformed student line", 20s));

  // While every connection is still held: a later scenario event still reaches the
  // student, and what the student answers is still recorded.
  size_t invitations = Recorded("invitation").size();
  size_t heard = Count(Log(), "WM_CLASS_COMMAND cmd:25");
  EXPECT_TRUE(WaitRecorded("invitation", invitations + 2, 30s)) << "the room stopped serving its student";
  EXPECT_GT(Count(Log(), "WM_CLASS_COMMAND cmd:25"), heard);
  EXPECT_FALSE(m_sim->Process().WaitExit(0ms).has_value()) << m_sim->Process().Stderr().substr(0, 2000);
  long resident = ResidentMiB(m_sim->Process().Pid());
  std::cout << "lumora-sim resident: " << residentBefore << " MiB before the siege, " << resident << " MiB in it\n";
  EXPECT_LT(resident, 300 * kMemoryScale);
  EXPECT_EQ(Count(Log(), "connection to the room lost"), 0u);
  LeaveCleanly();
}

// Pages a hostile document server sends: pictures of 16000 and 30000 pixels square (a few
// megabytes on the wire) and a page answer that never ends. Each is refused or cut; all
// the while the window keeps taking its pictures, the room hears the student's answer to
// each invitation within a second, and resident memory stays under 200 MB.
void RoomFaultsE2ETest::ExpectTheClassGoesOnThroughHostilePages() {
  StartSim("test-hostile-pages.json");
  StartLumora();
  long peak = 0;
  auto watch = [&](const std::string& logged) {
    return WaitUntil([&] {
      peak = std::max(peak, ResidentMiB(m_lumora->Pid()));
      return Log().find(logged) != std::string::npos;
    }, 90s, 20ms);
  };
  for (const std::string logged : {"hostile/bomb16000/0001.png is not a picture",
                                   "hostile/bomb30000/0001.png is not a picture",
                                   "cut: its body is longer than 33554432 bytes"}) {
    ASSERT_TRUE(watch(logged)) << logged << "\n" << Log();
    NextShot();
  }
  ASSERT_TRUE(WaitRecorded("invitation", 24, 60s)) << ReadFile(m_record);
  NextShot();
  peak = std::max(peak, ResidentMiB(m_lumora->Pid()));
  std::cout << "lumora resident at most " << peak << " MiB\n";
  EXPECT_LT(peak, 200 * kMemoryScale);

  // Answers are measured from the first one on: before it, the window was still opening.
  auto invited = Recorded("invited"), answered = Recorded("invitation");
  ASSERT_EQ(invited.size(), answered.size());
  long slowest = 0;
  for (size_t k = 0; k < invited.size(); ++k)
    if (invited[k]["t"].get<long>() >= answered[0]["t"].get<long>())
      slowest = std::max(slowest, answered[k]["t"].get<long>() - invited[k]["t"].get<long>());
  std::cout << "slowest answer to an invitation: " << slowest << " ms\n";
  EXPECT_LT(slowest, 1000);
  EXPECT_TRUE(LumoraRunning());
  LeaveCleanly();
}

TEST_F(RoomFaultsE2ETest, PictureBombsAndEndlessPagesLeaveTheClassGoingOn) {
  ExpectTheClassGoesOnThroughHostilePages();
}

TEST_F(RoomFaultsE2ETest, WithADataFolderThatCannotBeWrittenPagesShowAndTheClassGoesOn) {
  // A file where the page folder should be refuses every page, to root as well.
  fs::create_directories(m_home.DataHome() / "LumoraStu");
  WriteFile(m_home.DataHome() / "LumoraStu" / "Temp", "not a folder");
  ExpectTheClassGoesOnThroughHostilePages();
  EXPECT_NE(Log().find("/docs/0002/0001.png cannot be stored as"), std::string::npos) << Log();
}

}  // namespace
