// lumora-sim as a process: its web side answers what the client asks, refuses malformed
// requests with 400 and keeps running, keeps uploads inside its folder, and ends on SIGTERM.
#include "CSimProcess.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Gives each test a simulator process of its own, with its action log in a temporary folder, so no
// test sees another's room or log.
class SimTest : public ::testing::Test {
protected:
  void SetUp() override { m_sim = std::make_unique<CSimProcess>("test-account.json", m_data.Root() / "actions.jsonl"); }

  httplib::Client Client() { return httplib::Client("127.0.0.1", m_sim->HttpPort()); }

  // Declared before m_sim because members are destroyed in reverse order: the process object goes
  // first, while the folder that holds its log still exists.
  testsupport::TempDataDir m_data;
  std::unique_ptr<CSimProcess> m_sim;
};

// The voice upload as the client sends it: a multipart body under "Content-Type: audio/mp3".
std::string VoiceBody(const std::string& filename, const std::string& content) {
  // The request header these bodies go out with names no boundary, so the body's own first line is
  // the only place where XyZ is given.
  return "--XyZ\r\nContent-Disposition: form-data; name=\"reqformat\"\r\n\r\nplain\r\n"
         "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
         filename + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--XyZ--\r\n";
}

// A student's connection to the room, read line by line with a deadline.
class RoomConnection {
public:
  // Connects at once but reports nothing here: a failure shows in Connected(), or as a failed Send
  // or wait.
  explicit RoomConnection(int port, int receiveBuffer = 0) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    // The size has to be set before connect to take full effect on the TCP window. A small buffer
    // makes unread data back up in the room sooner.
    if (receiveBuffer > 0)
      setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RoomConnection() { close(m_fd); }

  bool Connected() const { return m_connected; }

  // True means the kernel took all the bytes, not that the room has read them.
  bool Send(const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
      // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
      // closed by the room into a false result, where SIGPIPE would end the whole test program.
      ssize_t n = send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // The next line that holds `part`, or nothing when the deadline passes or the room closes.
  std::optional<std::string> WaitForLine(const std::string& part, std::chrono::seconds timeout = 20s) {
    // The lines before the match are dropped, so a later wait cannot find them. Tests have to wait
    // for events in the order in which they arrive.
    std::vector<std::string> lines = LinesUntil(part, timeout);
    if (lines.empty())
      return std::nullopt;
    return lines.back();
  }

  // Every line up to and including the first that holds `part`; empty when it never comes.
  std::vector<std::string> LinesUntil(const std::string& part, std::chrono::seconds timeout = 20s) {
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Lines already received are searched before the socket is read again. With "a\nb\nc"
      // pending and "b" wanted, this returns a and b and leaves c for the next call.
      for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
        lines.push_back(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        if (lines.back().find(part) != std::string::npos)
          return lines;
      }
      // The time left is worked out anew on each pass, so a steady trickle of other lines cannot
      // stretch the deadline.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd readable{m_fd, POLLIN, 0};
      // The check for zero comes before poll because poll takes a negative timeout as "wait
      // forever".
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
        return {};
      char buffer[65536];
      ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative result an error. Either way the lines collected in
      // this call are given up, as the wanted one can no longer come.
      if (got <= 0)
        return {};
      m_pending.append(buffer, static_cast<size_t>(got));
    }
  }

  // True once the room has closed the connection; what it still sent is read and dropped.
  bool WaitForEnd(std::chrono::seconds timeout = 20s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd readable{m_fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
        return false;
      char buffer[65536];
      // A reset counts as the end too: closing a socket that still has unread bytes can reset the
      // connection instead of ending it in order.
      if (recv(m_fd, buffer, sizeof buffer, 0) <= 0)
        return true;
    }
  }

private:
  int m_fd = -1;
  bool m_connected = false;
  // Bytes received but not yet returned as lines. They outlive a call because one recv can bring
  // several lines or only a piece of one.
  std::string m_pending;
};

// The user id is pasted in without escaping, so it must be free of quotes and backslashes. The
// closing newline is part of the message, since the room reads line by line.
std::string Login(const std::string& userId) {
  return R"({"type":"login","classId":"1001","userId":")" + userId + R"(","name":"n"})" "\n";
}

// A number from /proc/<pid>/status ("Threads") or the count of open descriptors.
int ProcThreads(pid_t pid) {
  // "Threads:" is eight characters long and stoi skips the blanks after it, so "Threads:\t12"
  // gives 12. If the process has gone the file does not open and the result is -1.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0)
      return std::stoi(line.substr(8));
  return -1;
}

// The folder holds one entry per descriptor of that process, so the one opened here to list it is
// not counted. It throws if the process has gone.
int ProcOpenFiles(pid_t pid) {
  auto folder = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST_F(SimTest, MalformedRequestsGet400AndTheSimulatorGoesOn) {
  auto client = Client();
  // The sizes are missing, not a number, negative, and beyond 32 bits (99999999999 against
  // 4294967295).
  const char* gets[] = {"/test.ashx", "/test.ashx?Size=abc", "/test.ashx?Size=-1", "/test.ashx?Size=99999999999",
                        "/account/classes?month=202612"};
  for (const char* path : gets) {
    auto response = client.Get(path);
    ASSERT_TRUE(response) << path;
    // Either refusal will do because the last path also lacks a token and may be turned away for
    // that with 401.
    EXPECT_TRUE(response->status == 400 || response->status == 401) << path << " " << response->status;
  }
  EXPECT_EQ(client.Post("/account/login", "{not json", "application/json")->status, 400);
  // This body is valid JSON, but the user is a number and the password is absent, so the check of
  // the fields has to refuse it, not the parser.
  EXPECT_EQ(client.Post("/account/login", R"({"user":1})", "application/json")->status, 400);
  EXPECT_EQ(client.Post("/upload", "no parts here", "audio/mp3")->status, 400);
  EXPECT_EQ(client.Post("/upload.php", "", "text/plain")->status, 400);
  // %2F decodes to a slash, so this asks for an actions.jsonl two folders above the clips. Any
  // status except 200 passes.
  EXPECT_NE(client.Get("/clips/..%2F..%2Factions.jsonl")->status, 200);

  auto login = client.Post("/account/login", R"({"user":"student","password":"s3cret-pass"})", "application/json");
  ASSERT_EQ(login->status, 200);
  std::string token = nlohmann::json::parse(login->body)["token"];
  httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
  // With a good token the month alone decides: 202613 names a thirteenth month and abc is no
  // number, while 202612 succeeds below.
  EXPECT_EQ(client.Get("/account/classes?month=202613", bearer)->status, 400);
  EXPECT_EQ(client.Get("/account/classes?month=abc", bearer)->status, 400);
  // The month is a good one here, so the 401 can only come from the token.
  EXPECT_EQ(client.Get("/account/classes?month=202612", {{"Authorization", "Bearer forged"}})->status, 401);
  EXPECT_EQ(client.Get("/account/classes?month=202612", bearer)->status, 200);

  // An ordinary request after all the refusals shows that none of them ended the process.
  auto still = client.Get("/set/set.xml");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->status, 200);
  EXPECT_NE(still->body.find("<chat>1</chat>"), std::string::npos);
}

TEST_F(SimTest, VoiceUploadAnswersWithBucketAndPathAndServesTheClip) {
  auto client = Client();
  std::string mp3 = "\xFF\xFB\x90\x00 pretend mp3 frames";
  auto response = client.Post("/upload?p=a|b|c|5001|1001", VoiceBody("../../escape.mp3", mp3), "audio/mp3");
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200);
  auto answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["status"], 200);
  std::string bucket = answer["bucket"], path = answer["path"];
  // The answer splits the clip's address in two: the bucket is host and port, the path is what to
  // ask for there.
  EXPECT_EQ(bucket, "127.0.0.1:" + std::to_string(m_sim->HttpPort()));
  auto clip = client.Get(path.c_str());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->body, mp3);
  // The name in the request steered nothing.
  EXPECT_FALSE(std::filesystem::exists(m_data.Root() / "escape.mp3"));
  // The uploaded name climbs two folders, so the parent of the data folder is checked as well.
  EXPECT_FALSE(std::filesystem::exists(m_data.Root().parent_path() / "escape.mp3"));
  EXPECT_NE(testsupport::ReadFile(m_data.Root() / "actions.jsonl").find("voiceUpload"), std::string::npos);
}

TEST_F(SimTest, ClientResourcesAreServed) {
  auto client = Client();
  auto speed = client.Get("/test.ashx?Size=10240");
  ASSERT_EQ(speed->status, 200);
  EXPECT_EQ(speed->body.size(), 10240u);

  auto page = client.Get("/docs/0002/0003.png");
  auto thumb = client.Get("/docs/0002/s/0003.png");
  ASSERT_EQ(page->status, 200);
  ASSERT_EQ(thumb->status, 200);
  EXPECT_EQ(page->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // A smaller body shows that the thumbnail is not just the page served under a second path.
  EXPECT_LT(thumb->body.size(), page->body.size());
  EXPECT_EQ(client.Get("/liveclass/teacher/assets/images/chat/12.png")->status, 200);
  EXPECT_EQ(client.Get("/help/help-mirova.html?app=1&random=5")->status, 200);
  EXPECT_EQ(client.Get("/pictures/teacher.png")->status, 200);
  EXPECT_EQ(client.Get("/music/class.wav")->body.substr(0, 4), "RIFF");

  auto version = nlohmann::json::parse(client.Get("/version/Lumora")->body);
  EXPECT_TRUE(version["latest-version"].is_string());
  EXPECT_TRUE(version["minimum-required"].is_string());
  auto latest = nlohmann::json::parse(client.Get("/latest/Lumora")->body);
  EXPECT_TRUE(latest["files"].is_array());

  // Each item is name, content, file name and content type; the empty file name makes reqformat a
  // plain field. Unlike the voice upload, httplib writes the boundary into the header here.
  httplib::MultipartFormDataItems log = {{"reqformat", "plain", "", ""}, {"file", "PK zip", "logs.zip", "application/zip"}};
  auto uploaded = client.Post("/upload.php", log);
  ASSERT_EQ(uploaded->status, 200);
}

// Uses a bare socket to look at the very first bytes the room sends back, then checks that SIGTERM
// leads to an orderly exit.
TEST_F(SimTest, RoomIgnoresGarbageAndEndsCleanlyOnSigterm) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(m_sim->RoomPort()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string lines = "garbage\n[]\n{\"type\":\"chat\",\"text\":\"before login\"}\n"
                      "{\"type\":\"login\",\"classId\":\"1001\",\"userId\":\"5001\",\"name\":\"n\"}\n";
  // All four lines go out in one send, so the room has to split them itself: text that is no JSON,
  // JSON that is no object, a chat before the login, and the login.
  ASSERT_EQ(send(fd, lines.data(), lines.size(), 0), static_cast<ssize_t>(lines.size()));
  char buffer[256];
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  ASSERT_GT(got, 0);
  // rfind from position 0 tests for a prefix. The login's answer coming first means that the three
  // lines before it got no reply.
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)).rfind("{\"event\":1}", 0), 0u);
  close(fd);

  m_sim->Process().Signal(SIGTERM);
  // Exit code 0 tells a handled signal from a process that SIGTERM simply killed.
  EXPECT_EQ(m_sim->Process().WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(m_sim->Process().WaitForOutput("lumora-sim stopped", std::chrono::seconds(1)));
}

TEST_F(SimTest, ALongLineBeforeTheLoginClosesTheConnection) {
  constexpr size_t kLoginLineCap = 64 << 10;
  RoomConnection idle(m_sim->RoomPort());
  // One byte over the cap, and no newline: the room has to judge the line by its length while it
  // is still unfinished.
  ASSERT_TRUE(idle.Send(std::string(kLoginLineCap + 1, 'x')));
  EXPECT_TRUE(idle.WaitForEnd());
  EXPECT_TRUE(m_sim->Process().WaitForOutput("student line longer than 65536 bytes", std::chrono::seconds(5)));
  // After the login the full line length is allowed.
  RoomConnection student(m_sim->RoomPort());
  ASSERT_TRUE(student.Send(Login("6001")));
  ASSERT_TRUE(student.WaitForLine(R"("event":1)"));
  // The first line is 131072 bytes, twice the cap that holds before the login. The answer to the
  // raised hand behind it shows that the connection survived.
  ASSERT_TRUE(student.Send(std::string(kLoginLineCap * 2, 'x') + "\n" + R"({"type":"hand","up":true})" "\n"));
  EXPECT_TRUE(student.WaitForLine(R"("event":10)"));
}

// Checks the demo plan against today's date, so the expected months are worked out from the clock
// and not written down.
TEST(SimScheduleTest, TheDemoPlanHasAFullDayALiveClassAndAQuietMonth) {
  testsupport::TempDataDir data;
  CSimProcess sim("demo.json", data.Root() / "actions.jsonl");
  httplib::Client client("127.0.0.1", sim.HttpPort());
  auto login = client.Post("/account/login", R"({"user":"student","password":"lumora-demo"})", "application/json");
  ASSERT_EQ(login->status, 200);
  httplib::Headers bearer = {{"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()}};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Months are counted from year 0, so adding one crosses a year's end by itself: December 2026 is
  // 24323, and 24324 gives 24324 / 12 = 2027 and remainder 0, key 202701.
  int month = (local.tm_year + 1900) * 12 + local.tm_mon;
  auto classesOf = [&](int index) {
    std::string key = std::to_string(index / 12 * 100 + index % 12 + 1);
    auto answer = client.Get(("/account/classes?month=" + key).c_str(), bearer);
    return nlohmann::json::parse(answer->body)["classes"];
  };
  nlohmann::json current = classesOf(month);
  int live = 0, onEleventh = 0;
  for (const auto& item : current) {
    std::int64_t start = item["start"], end = item["end"];
    // A class counts from its start second up to, but not including, its end, so of two classes
    // back to back only one is live.
    live += start <= now && now < end;
    onEleventh += item["url"].get<std::string>().find("-11") != std::string::npos;
  }
  EXPECT_GE(live, 1);
  EXPECT_EQ(onEleventh, 3);
  EXPECT_FALSE(classesOf(month + 1).empty());
  EXPECT_TRUE(classesOf(month + 2).empty());
}

// Sends lines that are wrong in type or depth and then a good one, whose answer shows that the
// same connection still works.
TEST_F(SimTest, StudentLinesOfTheWrongShapeAreDroppedAndTheRoomGoesOn) {
  RoomConnection student(m_sim->RoomPort());
  ASSERT_TRUE(student.Connected());
  ASSERT_TRUE(student.Send(Login("5001")));
  ASSERT_TRUE(student.WaitForLine(R"("event":1)"));
  // The brackets balance, so only the depth of 200,000 arrays is unusual. User 5002 appears in no
  // other line of this test, so finding it in the action log would mean that this login was taken.
  std::string deep = R"({"type":"login","classId":"1001","userId":"5002","x":)" + std::string(200000, '[') +
                     std::string(200000, ']') + "}\n";
  // Each line has a known type and one bad field: text or a number for a truth value, text or a
  // fraction for a whole number.
  const std::string bad[] = {R"({"type":"hand","up":"yes"})", R"({"type":"hand","up":1})",
                             R"({"type":"invitation","accepted":"no"})", R"({"type":"diagnostic","code":"x"})",
                             R"({"type":"diagnostic","code":1.5})"};
  for (const auto& line : bad)
    ASSERT_TRUE(student.Send(line + "\n"));
  ASSERT_TRUE(student.Send(deep));
  ASSERT_TRUE(student.Send(R"({"type":"diagnostic","code":7})" "\n"));
  auto answer = student.WaitForLine(R"("event":37)");
  ASSERT_TRUE(answer) << m_sim->Process().Stderr();
  EXPECT_NE(answer->find("连接池"), std::string::npos) << *answer;
  // Standard error arrives through a pipe of its own, possibly after the answer.
  auto wrongTyped = [&] {
    std::string log = m_sim->Process().Stderr();
    size_t count = 0;
    for (size_t at = 0; (at = log.find("field of the wrong type", at)) != std::string::npos; ++at)
      ++count;
    return count;
  };
  // The count has to match exactly: one message for each of the five bad lines, and none of this
  // kind for the deeply nested one.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return wrongTyped() == std::size(bad); })) << m_sim->Process().Stderr();
  EXPECT_TRUE(m_sim->Process().WaitForOutput("ignored malformed student line: {\"type\":\"login\"", 20s));
  EXPECT_EQ(testsupport::ReadFile(m_data.Root() / "actions.jsonl").find("5002"), std::string::npos);
}

TEST_F(SimTest, AStudentInTheRoomReportsAttendanceWithoutAnAccountLogin) {
  httplib::Client web("127.0.0.1", m_sim->HttpPort());
  auto report = [](const char* userId) {
    return std::string(R"({"kind":"online","userId":)") + userId +
           R"(,"sep":"","classId":1001,"seconds":60,"periodStart":1,"now":61})";
  };
  // The same report is sent before and after the student enters the room. Only the room connection
  // differs, so it alone turns 401 into 200.
  auto refused = web.Post("/account/report", report("5001"), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  RoomConnection student(m_sim->RoomPort());
  ASSERT_TRUE(student.Send(Login("5001")));
  // Waiting for the answer makes sure that the room has taken the login; a report sent straight
  // after Send could overtake it.
  ASSERT_TRUE(student.WaitForLine(R"("event":1)"));
  auto accepted = web.Post("/account/report", report("5001"), "application/json");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  // Nobody reports for another student.
  auto other = web.Post("/account/report", report("5002"), "application/json");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 401);
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    std::string actions = testsupport::ReadFile(m_data.Root() / "actions.jsonl");
    return actions.find(R"("type":"report","user":"5001")") != std::string::npos;
  })) << testsupport::ReadFile(m_data.Root() / "actions.jsonl");
}

// One student reads the login's answer and then nothing more, while another chats on. The room has
// to drop the first without holding up the second.
TEST_F(SimTest, AStudentWhoStopsReadingLosesOnlyItsOwnConnection) {
  RoomConnection stalled(m_sim->RoomPort(), 4096);
  ASSERT_TRUE(stalled.Send(Login("6001")));
  ASSERT_TRUE(stalled.WaitForLine(R"("event":1)"));
  RoomConnection talker(m_sim->RoomPort());
  ASSERT_TRUE(talker.Send(Login("5001")));
  ASSERT_TRUE(talker.WaitForLine(R"("event":1)"));
  // Far more than the stalled student's socket buffers and its queue in the room hold.
  std::string text(64 * 1024, 'x');
  // 300 texts of 65536 bytes come to 19,660,800 bytes for the stalled student.
  for (int k = 0; k < 300; ++k) {
    std::string mark = "chat" + std::to_string(k) + "-";
    ASSERT_TRUE(talker.Send(R"({"type":"chat","text":")" + mark + text + "\"}\n"));
    // Waiting for each echo keeps the talker reading, so it does not fall behind itself. The dash
    // in the mark keeps chat1- from matching chat10-.
    ASSERT_TRUE(talker.WaitForLine(mark)) << "round " << k << "\n" << m_sim->Process().Stderr().substr(0, 2000);
  }
  // This starts to read again, so it first drains what the socket still holds and then meets the
  // close.
  EXPECT_TRUE(stalled.WaitForEnd());
  EXPECT_TRUE(m_sim->Process().WaitForOutput("lumora-sim: student 6001 does not read, connection closed", 5s));
  // The room saw the student leave, and the others go on.
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    return testsupport::ReadFile(m_data.Root() / "actions.jsonl").find(R"("type":"disconnected","user":"6001")") !=
           std::string::npos;
  }));
  ASSERT_TRUE(talker.Send(R"({"type":"diagnostic","code":7})" "\n"));
  EXPECT_TRUE(talker.WaitForLine("连接池"));
}

// The room sends no line longer than a student's engine reads (1 MiB): a chat that would
// make one is refused, and a history larger than one line comes in several.
TEST_F(SimTest, NoLineReachesAStudentLongerThanItReadsAndHistoryComesWhole) {
  constexpr size_t kClientMaxLine = 1 << 20;
  RoomConnection talker(m_sim->RoomPort());
  ASSERT_TRUE(talker.Send(Login("5001")));
  ASSERT_TRUE(talker.WaitForLine(R"("event":1)"));
  // The student's own line still fits, at 1048526 bytes with its wrapper and newline. The text is
  // only 76 bytes short of 1 MiB, too little room for the fields the room puts around a chat it
  // sends on.
  ASSERT_TRUE(talker.Send(R"({"type":"chat","text":")" + std::string(1048500, 'x') + "\"}\n"));
  EXPECT_TRUE(m_sim->Process().WaitForOutput("lumora-sim: chat of 1048500 bytes refused", 20s));
  // A hundred of these come to at least 1,126,400 bytes, over the 1,048,576 of one line, so the
  // history cannot go out in one piece.
  std::string text(11 * 1024, 'y');
  for (int k = 0; k < 100; ++k) {
    std::string mark = "chat" + std::to_string(k) + "-";
    ASSERT_TRUE(talker.Send(R"({"type":"chat","text":")" + mark + text + "\"}\n"));
    // LinesUntil hands back the skipped lines too, so their length is checked along with the
    // echo's.
    auto echoed = talker.LinesUntil(mark);
    ASSERT_FALSE(echoed.empty()) << "round " << k;
    for (const std::string& line : echoed)
      EXPECT_LE(line.size() + 1, kClientMaxLine) << "round " << k;
  }

  RoomConnection newcomer(m_sim->RoomPort());
  ASSERT_TRUE(newcomer.Send(Login("5002")));
  // The room as it stands, then the newcomer's own arrival.
  auto lines = newcomer.LinesUntil(R"({"event":6,)");
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> history;
  int historyLines = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size() + 1, kClientMaxLine);
    auto event = nlohmann::json::parse(line);
    if (event["event"] != 15)
      continue;
    ++historyLines;
    // Eight characters hold the whole mark even for chat99-, so they are enough to tell the
    // messages apart.
    for (const auto& chat : event["records"])
      history.push_back(chat["message"].get<std::string>().substr(0, 8));
  }
  EXPECT_GT(historyLines, 1);
  // Exactly 100 means that no message was lost or repeated where the history is split; first and
  // last show that it runs oldest first.
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history.front(), "chat0-yy");
  EXPECT_EQ(history.back(), "chat99-y");
}

// A page of 20,000 shapes with long texts is 24 MB of lines, more than a student may leave
// unread, and all of it is queued before the student reads a byte: the room as it stands
// goes out all the same, and the student stays in.
TEST_F(SimTest, AStudentEnteringARoomWithABigPageGetsEveryShape) {
  CSimProcess sim("test-big-page.json", m_data.Root() / "big.jsonl");
  RoomConnection student(sim.RoomPort(), 4096);
  ASSERT_TRUE(student.Send(Login("5003")));
  // Nothing is read until the simulator reports the entry, and the receive buffer is small, so the
  // page has to wait in the room's queue.
  ASSERT_TRUE(sim.Process().WaitForOutput("lumora-sim: student 5003 entered class", 60s));
  size_t shapes = 0;
  const std::string added = R"("op":"shapeAdd")";
  // One line can carry several shapes, so occurrences are counted, and only in lines that begin as
  // event 46. If the closing text never arrives the list is empty and the count stays 0.
  for (const std::string& line : student.LinesUntil("after the page", 60s))
    for (size_t at = line.find(added); line.rfind(R"({"event":46,)", 0) == 0 && at != std::string::npos;
         at = line.find(added, at + 1))
      ++shapes;
  EXPECT_EQ(shapes, 20000u);
  EXPECT_EQ(sim.Process().Stderr().find("does not read"), std::string::npos);
}

// Compares the simulator's threads and descriptors before, during and after 300 connections.
TEST_F(SimTest, ConnectionsTakeNoThreadEachAndClosedOnesAreReleasedAtOnce) {
  pid_t pid = m_sim->Process().Pid();
  int threadsBefore = ProcThreads(pid);
  int filesBefore = ProcOpenFiles(pid);
  {
    // Held through pointers, so a growing vector moves the pointers and never copies a connection,
    // whose destructor closes its socket.
    std::vector<std::unique_ptr<RoomConnection>> held;
    for (int k = 0; k < 300; ++k) {
      held.push_back(std::make_unique<RoomConnection>(m_sim->RoomPort()));
      ASSERT_TRUE(held.back()->Connected());
    }
    // The last connection logs in to show that the room still serves a student while 299 silent
    // ones are open.
    ASSERT_TRUE(held.back()->Send(Login("5001")));
    ASSERT_TRUE(held.back()->WaitForLine(R"("event":1)"));
    // connect can succeed before the room has accepted the socket, so the descriptor count is
    // waited for and not read once.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcOpenFiles(pid) >= filesBefore + 300; }));
    // The web side's pool and the timeline start threads of their own; a thread per
    // connection would pass 300.
    EXPECT_LT(ProcThreads(pid), threadsBefore + 50);
  }
  // No later connection is needed to free the sockets of the ones that went.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return ProcOpenFiles(pid) <= filesBefore; })) << ProcOpenFiles(pid);
}

// A member who has left still speaks as themselves: name and role go with the message.
TEST(SimScenarioTest, AFormerMembersMessagesKeepTheirNameAndRole) {
  testsupport::TempDataDir data;
  auto scenario = data.Root() / "left.json";
  // The three steps share time 0, so their order in the list matters: s203 has already left when
  // the chat names it as sender.
  testsupport::WriteFile(scenario, R"({"class": {"id": 1001}, "steps": [
    {"at": 0, "do": "join", "member": {"key": "s203", "name": "刘洋", "role": "0", "userId": "203"}},
    {"at": 0, "do": "leave", "key": "s203"},
    {"at": 0, "do": "chat", "from": "s203", "text": "我先走了"}]})");
  CSimProcess sim(scenario.string(), data.Root() / "actions.jsonl");
  RoomConnection student(sim.RoomPort());
  ASSERT_TRUE(student.Send(Login("5001")));
  auto chat = student.WaitForLine(R"({"event":16,)");
  ASSERT_TRUE(chat) << sim.Process().Stderr();
  // Event 16 holds a single chat under "record", while the history's event 15 holds a list under
  // "records".
  auto sender = nlohmann::json::parse(*chat)["record"];
  EXPECT_EQ(sender["name"], "刘洋");
  EXPECT_EQ(sender["role"], "0");
}

// Fields of the wrong type in a scenario are taken as absent; the timeline plays on.
TEST(SimScenarioTest, WrongTypedScenarioFieldsDoNotStopTheTimeline) {
  testsupport::TempDataDir data;
  auto scenario = data.Root() / "odd.json";
  // 1e300 is a valid JSON number but far beyond every built-in integer type, so it tries the
  // conversion of a mode, a duration and a start time.
  testsupport::WriteFile(scenario, R"({"class": {"id": 1001}, "steps": [
    {"at": "soon", "do": "text", "text": "first"},
    {"at": 0, "do": "join", "member": {"key": 5, "name": "x"}},
    {"at": 0, "do": "leave", "key": "5"},
    {"at": 0, "do": "raw", "event": {"event": 46, "records": [5, {"page": 7, "id": []}]}},
    {"at": 0, "do": "draw", "from": {"key": 1}, "page": "p", "id": "s", "points": {"a": 1}},
    {"at": 0, "do": "liveMode", "mode": 1e300},
    {"at": 0.01, "do": "text", "text": "played"},
    {"at": 0.02, "do": "pointer", "path": [[0.5, 0.5], [1, 1]], "duration": 1e300},
    {"at": 1e300, "do": "text", "text": "never"}]})");
  CSimProcess sim(scenario.string(), data.Root() / "actions.jsonl");
  RoomConnection student(sim.RoomPort());
  ASSERT_TRUE(student.Send(Login("5001")));
  ASSERT_TRUE(student.WaitForLine(R"("event":1)"));
  // This text stands behind the odd steps at time 0, so its arrival shows that none of them
  // stopped the timeline.
  EXPECT_TRUE(student.WaitForLine(R"("played")")) << sim.Process().Stderr();
  // The lines up to the played text are used up by now, so event 49 has to come after it.
  EXPECT_TRUE(student.WaitForLine(R"("event":49)")) << sim.Process().Stderr();
}
