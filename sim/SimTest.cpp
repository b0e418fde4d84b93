// lumora-sim as a process: its web side answers what the client asks, refuses malformed
// requests with 400 and keeps running, keeps uploads inside its folder, and ends on SIGTERM.
#include "CSimProcess.h"
#include "TempDataDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SimTest : public ::testing::Test {
protected:
  void SetUp() override { m_sim = std::make_unique<CSimProcess>("test-account.json", m_data.Root() / "actions.jsonl"); }

  httplib::Client Client() { return httplib::Client("127.0.0.1", m_sim->HttpPort()); }

  testsupport::TempDataDir m_data;
  std::unique_ptr<CSimProcess> m_sim;
};

// The voice upload as the client sends it: a multipart body under "Content-Type: audio/mp3".
std::string VoiceBody(const std::string& filename, const std::string& content) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"reqformat\"\r\n\r\nplain\r\n"
         "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
         filename + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--XyZ--\r\n";
}

}  // namespace

TEST_F(SimTest, MalformedRequestsGet400AndTheSimulatorGoesOn) {
  auto client = Client();
  const char* gets[] = {"/test.ashx", "/test.ashx?Size=abc", "/test.ashx?Size=-1", "/test.ashx?Size=99999999999",
                        "/account/classes?month=202612"};
  for (const char* path : gets) {
    auto response = client.Get(path);
    ASSERT_TRUE(response) << path;
    EXPECT_TRUE(response->status == 400 || response->status == 401) << path << " " << response->status;
  }
  EXPECT_EQ(client.Post("/account/login", "{not json", "application/json")->status, 400);
  EXPECT_EQ(client.Post("/account/login", R"({"user":1})", "application/json")->status, 400);
  EXPECT_EQ(client.Post("/upload", "no parts here", "audio/mp3")->status, 400);
  EXPECT_EQ(client.Post("/upload.php", "", "text/plain")->status, 400);
  EXPECT_NE(client.Get("/clips/..%2F..%2Factions.jsonl")->status, 200);

  auto login = client.Post("/account/login", R"({"user":"student","password":"s3cret-pass"})", "application/json");
  ASSERT_EQ(login->status, 200);
  std::string token = nlohmann::json::parse(login->body)["token"];
  httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
  EXPECT_EQ(client.Get("/account/classes?month=202613", bearer)->status, 400);
  EXPECT_EQ(client.Get("/account/classes?month=abc", bearer)->status, 400);
  EXPECT_EQ(client.Get("/account/classes?month=202612", {{"Authorization", "Bearer forged"}})->status, 401);
  EXPECT_EQ(client.Get("/account/classes?month=202612", bearer)->status, 200);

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
  EXPECT_EQ(bucket, "127.0.0.1:" + std::to_string(m_sim->HttpPort()));
  auto clip = client.Get(path.c_str());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->body, mp3);
  // The name in the request steered nothing.
  EXPECT_FALSE(std::filesystem::exists(m_data.Root() / "escape.mp3"));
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

  httplib::MultipartFormDataItems log = {{"reqformat", "plain", "", ""}, {"file", "PK zip", "logs.zip", "application/zip"}};
  auto uploaded = client.Post("/upload.php", log);
  ASSERT_EQ(uploaded->status, 200);
}

TEST_F(SimTest, RoomIgnoresGarbageAndEndsCleanlyOnSigterm) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(m_sim->RoomPort()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string lines = "garbage\n[]\n{\"type\":\"chat\",\"text\":\"before login\"}\n"
                      "{\"type\":\"login\",\"classId\":\"1001\",\"userId\":\"5001\",\"name\":\"n\"}\n";
  ASSERT_EQ(send(fd, lines.data(), lines.size(), 0), static_cast<ssize_t>(lines.size()));
  char buffer[256];
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)).rfind("{\"event\":1}", 0), 0u);
  close(fd);

  m_sim->Process().Signal(SIGTERM);
  EXPECT_EQ(m_sim->Process().WaitExit(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(m_sim->Process().WaitForOutput("lumora-sim stopped", std::chrono::seconds(1)));
}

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
    live += start <= now && now < end;
    onEleventh += item["url"].get<std::string>().find("-11") != std::string::npos;
  }
  EXPECT_GE(live, 1);
  EXPECT_EQ(onEleventh, 3);
  EXPECT_FALSE(classesOf(month + 1).empty());
  EXPECT_TRUE(classesOf(month + 2).empty());
}
