/*
 * Drives the upload through its real worker thread against local HTTP servers and reads the
 * outcome from a message queue that stands in for the classroom window. The fixture covers the
 * form sent, the answers and the failures; the last test covers the choice of endpoint and the
 * session's part. The worker is detached, so the tests wait for its message before they look at
 * the task or the log.
 */
#include "AppPaths.h"
#include "CData.h"
#include "CDownloadThread.h"
#include "CMessageQueue.h"
#include "CSettings.h"
#include "ServerEnvironment.h"
#include "LoopbackHttpServer.h"
#include "SilentServer.h"
#include "TempDataDir.h"
#include "UpLoadMp3.h"
#include "VoiceUpload.h"
#include "WinMessages.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Gives each test its own data folder, recording, server and window. A test sets the reply through
// Upload and then inspects the returned task, the captured request or the log.
class VoiceUploadTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(GetDataFolder());
    m_mp3 = (m_data.Root() / "voice.mp3").string();
    // The explicit length is needed because the data holds a zero byte, which would end a plain C
    // string. The form test looks for the same bytes in the request body.
    WriteFile(m_mp3, std::string("ID3\x03\x00mp3-frames", 14));
    m_server.Server().Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The handler runs on a server thread while the test thread reads the captured request, so
        // both take the lock.
        std::lock_guard lock(m_mutex);
        m_request = req;
      }
      res.status = m_status;
      res.set_content(m_answer, "application/json");
    });
    m_server.Start();
  }

  // Uploads through the worker and returns the task that reached the window.
  std::unique_ptr<MsgPayload> Upload(int status, const std::string& answer) {
    // The reply is set before the worker starts, so the handler finds it in place when the request
    // arrives.
    m_status = status;
    m_answer = answer;
    StartVoiceUpload(m_mp3, 7, m_window.Handle(), m_server.Url("/upload?p=a|b|c"));
    auto message = m_window.Pop(60s);
    if (!message)
      return nullptr;
    EXPECT_EQ(message->msg, WM_VOICE_UPLOADED);
    EXPECT_EQ(message->wParam, 0u);
    // The message owns its payload, so the content is moved into a new task that outlives the
    // message.
    auto task = std::make_unique<MsgPayload>(std::move(*reinterpret_cast<MsgPayload*>(message->lParam)));
    EXPECT_EQ(task->i0, 7);
    EXPECT_EQ(task->s0, m_mp3);
    return task;
  }

  // The worker writes its log line before it posts the message, so the log is read only after the
  // message has been popped.
  std::string Log() { return ReadFile(fs::path(GetDataFolder()) / "LumoraStu.log"); }

  // Declared first, so it is built before the server and the window and destroyed after them.
  TempDataDir m_data;
  std::string m_mp3;
  LoopbackHttpServer m_server;
  CMessageQueue m_window;
  std::mutex m_mutex;
  httplib::Request m_request;
  int m_status = 200;
  std::string m_answer;
};

TEST_F(VoiceUploadTest, PostsTheMp3AsAFormAndBuildsTheAddressFromTheAnswer) {
  auto task = Upload(200, R"({"status":200,"bucket":"voice.example","path":"/2024/a.mp3"})");
  ASSERT_TRUE(task);
  EXPECT_EQ(task->s1, "http://voice.example/2024/a.mp3");
  EXPECT_EQ(task->s2, "");

  std::lock_guard lock(m_mutex);
  EXPECT_EQ(m_request.get_param_value("p"), "a|b|c");
  // Only the start of the header is compared, so parameters after the type are allowed.
  EXPECT_EQ(m_request.get_header_value("Content-Type").rfind("audio/mp3", 0), 0u);
  EXPECT_EQ(m_request.get_header_value("User-Agent"), curl_version());
  const std::string& body = m_request.body;
  EXPECT_NE(body.find("name=\"reqformat\"\r\n\r\nplain\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("name=\"file\"; filename=\"voice.mp3\""), std::string::npos) << body;
  EXPECT_NE(body.find(std::string("ID3\x03\x00mp3-frames", 14)), std::string::npos);
}

TEST_F(VoiceUploadTest, ReportsEveryFailureWithItsTextAndLogLine) {
  std::string padded = R"({"status":200,"bucket":"b","path":"/p"})";
  padded += std::string(511 - padded.size(), ' ') + "trailing garbage beyond the cut";
  // The log texts tell apart failures that show the user the same message. A 500 logs "No error"
  // because the transfer itself worked. "[200]" parses but is no object, so nothing follows the
  // comma in its log line, while the cut-off text and 1e999 carry the parser's own message.
  struct Case {
    int status;
    std::string answer;
    std::string url;
    std::string error;
    std::string logLine;
  } cases[] = {
      {500, "{}", "", "发送语音文件失败(500)", "__DoUpLoadMp3:\t\tcurl error. No error"},
      {200, R"({"status":403})", "", "发送语音文件失败(403)", "__DoUpLoadMp3:\t\treturn error. {\"status\":403}"},
      {200, R"({"status":"200","bucket":"b","path":"/p"})", "", "发送语音文件失败(json error)",
       "__DoUpLoadMp3:\t\t发送语音文件失败，json错误{\"status\":\"200\""},
      {200, R"({"status":200,"buck)", "", "发送语音文件失败(json error)", "json错误{\"status\":200,\"buck, [json.exception.parse_error"},
      {200, "[200]", "", "发送语音文件失败(json error)", "json错误[200], \r\n"},
      {200, R"({"status":1e999})", "", "发送语音文件失败(json error)", "json错误{\"status\":1e999}, [json.exception.out_of_range"},
      {200, padded, "http://b/p", "", ""},  // one piece of 542 bytes keeps its first 511
  };
  for (const auto& c : cases) {
    auto task = Upload(c.status, c.answer);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->s1, c.url) << c.answer;
    EXPECT_EQ(task->s2, c.error) << c.answer;
    // An empty logLine marks the successful case, which writes no failure line to look for.
    if (!c.logLine.empty()) {
      EXPECT_NE(Log().find(c.logLine), std::string::npos) << c.logLine << "\n" << Log();
    }
  }
}

TEST_F(VoiceUploadTest, AnUnreachableEndpointReportsStatusZero) {
  // With the server stopped the connection is refused, so no HTTP status arrives and the error
  // text carries 0.
  m_server.Stop();
  StartVoiceUpload(m_mp3, 3, m_window.Handle(), m_server.Url("/upload?p=x"));
  auto message = m_window.Pop(60s);
  ASSERT_TRUE(message);
  // Points into the payload the message owns, so the message must stay alive while the task is
  // read.
  const auto* task = reinterpret_cast<const MsgPayload*>(message->lParam);
  EXPECT_EQ(task->s2, "发送语音文件失败(0)");
  EXPECT_NE(Log().find("curl error. Couldn't connect to server"), std::string::npos) << Log();
}

TEST_F(VoiceUploadTest, AServerThatAcceptsAndNeverAnswersEndsTheUploadWithATimeOut) {
  // Set before the upload starts, since the worker applies its limits while it prepares the
  // transfer. The server never replies, so only a time limit can end it.
  SetDownloadTestOptions({"", 1, {}});
  testsupport::SilentServer silent;
  StartVoiceUpload(m_mp3, 4, m_window.Handle(), silent.Url("/upload?p=x"));
  auto message = m_window.Pop(30s);
  // Reset before the fatal check below, which would otherwise leave the test in mid-course and the
  // options in force for later tests.
  SetDownloadTestOptions({});
  ASSERT_TRUE(message);
  const auto* task = reinterpret_cast<const MsgPayload*>(message->lParam);
  EXPECT_EQ(task->s2, "发送语音文件失败(0)");
  EXPECT_NE(Log().find("curl error. Timeout was reached"), std::string::npos) << Log();
}

// The deployment is read once per process, so one test covers the endpoint table and the
// session-facing entry.
TEST(UpLoadMp3, PostsToTheLoginTypesEndpointWithTheSessionsParameterAndWindow) {
  TempDataDir data;
  fs::create_directories(GetDataFolder());
  fs::remove(fs::path(GetDataFolder()) / "config.ini");  // other tests' settings mirrored into the template
  LoopbackHttpServer server;
  // A promise takes a value only once, so this test may send just one request to the server.
  std::promise<std::string> received;
  server.Server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(R"({"status":200,"bucket":"b","path":"/v.mp3"})", "application/json");
    received.set_value(req.get_param_value("p"));
  });
  server.Start();
  std::string deploy = (data.Root() / "deploy.ini").string();
  WriteFile(deploy, "[Env0]\nVoiceUpload=" + server.Url("/upload") +
                        "\n[Env1]\nVoiceUpload=http://lab.test/upload\n"
                        "[Env2]\nVoiceUpload=http://public.test/upload\n");
  // Must come before the first VoiceUploadUrl call, which reads the deployment.
  setenv("LUMORA_DEPLOY", deploy.c_str(), 1);
  // Environment 1 must give the Env0 address and not its own lab.test entry. Environment 5 has no
  // endpoint, so only the query is left.
  struct Case {
    int environment;
    std::string url;
  } cases[] = {
      {1, server.Url("/upload") + "?p=u|c"},  // the laboratory uploads to the internal endpoint
      {2, "http://public.test/upload?p=u|c"},
      {5, "?p=u|c"},
      {0, server.Url("/upload") + "?p=u|c"},
  };
  for (const auto& c : cases) {
    SetServerEnvironment(c.environment);
    EXPECT_EQ(VoiceUploadUrl("u|c"), c.url) << c.environment;
  }

  // The class's environment wins over the settings' default (production).
  CSettings::SetInt(SettingKey::LoginType, 2);
  // Starts from production so that LoginTy=0 in the parameters below has something to override. If
  // it did not, the recording would go to public.test and the wait for the local server would run
  // out.
  SetServerEnvironment(2);
  CMessageQueue window;
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=123&p=a|b|c|d|e&customer=k"));
  CData::Instance().SetWindow(window.Handle());
  std::string mp3 = (data.Root() / "v.mp3").string();
  WriteFile(mp3, "mp3");
  UpLoadMp3(mp3, 4);
  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  // The upload parameter is put together from the session: the first part of p, the customer, the
  // second and third parts, then the class number. The parts "d" and "e" are not sent.
  EXPECT_EQ(future.get(), "a|k|b|c|123");
  // The request reaching the server is not the end of the upload; the worker still has to read the
  // answer and post the task.
  auto message = window.Pop(60s);
  ASSERT_TRUE(message);
  const auto* task = reinterpret_cast<const MsgPayload*>(message->lParam);
  EXPECT_EQ(task->i0, 4);
  EXPECT_EQ(task->s1, "http://b/v.mp3");
  unsetenv("LUMORA_DEPLOY");
}

}  // namespace
