/*
 * Runs UpdateChecker against a loopback HTTP server and a temporary program folder, and compares
 * the messages it posts to a queue with the expected sequence. A test sets the answers and the
 * local files, calls RunUpdateCheck and then reads Messages(), which drains the queue, so one
 * checker can go through several runs in a row. The tests at the end need no server: they cover
 * digest parsing and the start of the updater.
 */
#include "AppPaths.h"
#include "CDownloadThread.h"
#include "CMessageQueue.h"
#include "FakeEngine.h"
#include "LaunchUpdater.h"
#include "LoopbackHttpServer.h"
#include "SilentServer.h"
#include "TempDataDir.h"
#include "UpdateChecker.h"
#include "WaitUntil.h"
#include "TextConv.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace std::chrono_literals;

using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::WaitUntil;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Nested(2) gives "[[]]": well-formed JSON whose only trouble is its depth.
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The scan test writes "abc" into files and lists them with this digest, so the two must change
// together.
constexpr char kSha1Abc[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
// Goes with the files and entries of size 0.
constexpr char kSha1Empty[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

// A queued message reduced to values, so that whole sequences can be compared with ==.
struct Posted {
  WPARAM kind;
  std::string text;  // the narrow text, or the wide one as UTF-8

  bool operator==(const Posted& other) const { return kind == other.kind && text == other.text; }
};

// Lets a failed comparison print "1:1.2.10.json" rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Posted& posted) { return out << posted.kind << ":" << posted.text; }

class UpdateCheckerTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_program = m_data.Root() / "program";
    fs::create_directories(m_program);
    // The handlers read the status and body members at each request, so a test changes an answer
    // by assigning them before a run, with no new route.
    m_server.Server().Get("/version/Lumora", [this](const httplib::Request&, httplib::Response& res) {
      res.status = m_versionStatus;
      res.set_content(m_versionBody, "application/json");
    });
    m_server.Server().Get("/latest/Lumora", [this](const httplib::Request&, httplib::Response& res) {
      res.status = m_manifestStatus;
      res.set_content(m_manifestBody, "application/json");
    });
    m_server.Start();
    m_checker = std::make_unique<UpdateChecker>(m_program.string(), m_server.Url(""), "Lumora");
    m_checker->SetWindow(m_window.Handle());
  }

  // Writes the local manifest. While it exists the check takes version and files from it and posts
  // no scan messages (kind 0).
  void WriteVer(const std::string& json) { WriteFile(fs::path(GetUpdateDataFolder()) / "ver", json); }

  // Returns only what was posted since the last call. The texts are copied out while the taken
  // messages, which own the records, still exist.
  std::vector<Posted> Messages() {
    std::vector<Posted> posted;
    for (const auto& message : m_window.TakeAll()) {
      EXPECT_EQ(message.msg, WM_UPDATE_CHECK);
      const auto* record = reinterpret_cast<const UpdateMessage*>(message.lParam);
      // Wide text wins when there is some. A message without a record, as for 3 and 4, gives "".
      std::string text = record ? (record->text.empty() ? record->narrow : WideToUtf8(record->text)) : "";
      posted.push_back({message.wParam, text});
    }
    return posted;
  }

  // Members are destroyed in reverse order, so the checker goes before the window and the server
  // it uses, and the temporary folder goes last.
  TempDataDir m_data;
  fs::path m_program;
  LoopbackHttpServer m_server;
  CMessageQueue m_window;
  std::unique_ptr<UpdateChecker> m_checker;
  int m_versionStatus = 200;
  std::string m_versionBody = R"({"latest-version":"1.2.10.json","minimum-required":"1.1.json"})";
  int m_manifestStatus = 200;
  // Together with an empty local list this compares as up to date.
  std::string m_manifestBody = R"({"files":[]})";
};

// "1.2.9.json" against "1.2.10.json" is decided at the fifth character: '9' is above '1', so the
// local version does not count as older.
TEST_F(UpdateCheckerTest, VersionsCompareAsBytes) {
  WriteVer(R"({"version":"1.2.9","files":[]})");
  // -1 is no error here: the local version is not older, so the check reports 3 without comparing
  // a manifest.
  EXPECT_EQ(RunUpdateCheck(m_checker.get()), -1);
  EXPECT_EQ(Messages(), (std::vector<Posted>{{1, "1.2.10.json"}, {3, ""}}));
  EXPECT_EQ(m_checker->LocalVersion(), "1.2.9.json");
  EXPECT_EQ(m_checker->LatestVersion(), "1.2.10.json");
  EXPECT_EQ(m_checker->MinimumVersion(), "1.1.json");
  EXPECT_FALSE(m_checker->IsOlderThanLatest());

  // "1.0.json" sorts before both "1.1.json" and "1.2.10.json", so now the manifest is compared and
  // the result is 0.
  WriteVer(R"({"version":"1.0","files":[]})");
  EXPECT_EQ(RunUpdateCheck(m_checker.get()), 0);
  EXPECT_EQ(Messages(), (std::vector<Posted>{{1, "1.2.10.json"}, {3, ""}}));
  EXPECT_TRUE(m_checker->IsOlderThanLatest());
  EXPECT_TRUE(m_checker->IsOlderThanMinimum());
}

TEST_F(UpdateCheckerTest, ComparesTheLocalManifestWithTheServers) {
  // The result is message 3 or 4. It can be 4 with nothing pending: a local file the server no
  // longer lists is a difference, but leaves nothing to fetch.
  struct Case {
    const char* name;
    std::string localFiles;
    std::string serverFiles;
    WPARAM result;
    std::vector<std::string> pending;
  } cases[] = {
      {"digests differing in case are equal", R"([{"path":"a.dll","size":3,"digest":"A9993E364706816ABA3E25717850C26C9CD0D89D"}])",
       std::string(R"([{"path":"a.dll","size":3,"digest":")") + kSha1Abc + R"("}])", 3, {}},
      {"a changed digest", std::string(R"([{"path":"a.dll","size":3,"digest":")") + kSha1Abc + R"("}])",
       std::string(R"([{"path":"a.dll","size":3,"digest":")") + kSha1Empty + R"("}])", 4, {"a.dll"}},
      {"a new file", "[]", std::string(R"([{"path":"b.dll","size":0,"digest":")") + kSha1Empty + R"("}])", 4, {"b.dll"}},
      {"a local file the server does not list", std::string(R"([{"path":"a.dll","digest":")") + kSha1Abc + R"("}])", "[]",
       4, {}},
      {"malformed digests never match", R"([{"path":"a.dll","digest":"zz"}])", R"([{"path":"a.dll","digest":"zz"}])", 4,
       {"a.dll"}},
  };
  for (const auto& c : cases) {
    // The version must stay below the server's, or the check would end before it reaches the
    // manifest.
    WriteVer(R"({"version":"1.0","files":)" + c.localFiles + "}");
    m_manifestBody = R"({"files":)" + c.serverFiles + "}";
    EXPECT_EQ(RunUpdateCheck(m_checker.get()), 0) << c.name;
    EXPECT_EQ(Messages(), (std::vector<Posted>{{1, "1.2.10.json"}, {c.result, ""}})) << c.name;
    std::vector<std::string> pending;
    // All cases share one checker, so this also shows that each check replaces the pending list of
    // the one before.
    for (const auto& entry : m_checker->PendingFiles())
      pending.push_back(entry.relativePath);
    EXPECT_EQ(pending, c.pending) << c.name;
  }
}

// No local manifest is written here, so the local list, digests included, has to come from the
// files themselves.
TEST_F(UpdateCheckerTest, WithoutALocalManifestScansTheProgramFolderExceptLogFolders) {
  WriteFile(m_program / "lumora", "abc");
  WriteFile(m_program / "DlgRes" / "main.xml", "");
  WriteFile(m_program / "logs" / "today.log", "not scanned");
  WriteFile(m_program / "logfiles" / "x", "not scanned");
  WriteFile(m_program / "Logo" / "p.png", "abc");  // "log" is matched case-sensitively
  // These entries carry no size and still match; paths are relative to the program folder, with
  // forward slashes.
  m_manifestBody = std::string(R"({"files":[)") + R"({"path":"lumora","digest":")" + kSha1Abc + R"("},)" +
                   R"({"path":"DlgRes/main.xml","digest":")" + kSha1Empty + R"("},)" +
                   R"({"path":"Logo/p.png","digest":")" + kSha1Abc + R"("}]})";

  EXPECT_EQ(RunUpdateCheck(m_checker.get()), 0);
  auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), (Posted{3, ""}));
  std::vector<std::string> scanned;
  for (const auto& posted : messages) {
    if (posted.kind == 0)
      scanned.push_back(posted.text);
  }
  // The order in which a directory is listed is unspecified, so the names are sorted before the
  // comparison.
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(scanned, (std::vector<std::string>{m_program.string(), (m_program / "DlgRes").string(),
                                               (m_program / "Logo").string()}));

  // The second run scans again and finds a file the server does not list: an update, yet nothing
  // to fetch.
  WriteFile(m_program / "extra.so", "");
  EXPECT_EQ(RunUpdateCheck(m_checker.get()), 0);
  EXPECT_EQ(Messages().back(), (Posted{4, ""}));
  EXPECT_TRUE(m_checker->PendingFiles().empty());
}

// Each row breaks one answer. A bad version answer ends the check before message 1, a bad manifest
// after it. A 404 for the version gives two errors, an unreadable version body only the second,
// and an unreadable manifest none.
TEST_F(UpdateCheckerTest, BadServerAnswersEndTheCheckWithErrors) {
  WriteVer(R"({"version":"1.0","files":[]})");
  struct Case {
    int versionStatus;
    std::string versionBody;
    int manifestStatus;
    std::string manifestBody;
    std::vector<Posted> messages;
  } cases[] = {
      {404, "<html>not found</html>", 200, "{}",
       {{2, "cannot get remote version"}, {2, "无法获取远程服务器软件版本"}}},
      {200, R"({"latest-version":"2.0.json","minimum-req)", 200, "{}", {{2, "无法获取远程服务器软件版本"}}},
      {200, R"({"latest-version":"2.0.json","minimum-required":2})", 200, "{}", {{2, "无法获取远程服务器软件版本"}}},
      {200, R"({"latest-version":"2.0.json","minimum-required":"1.0.json"})", 404, "<html>not found</html>",
       {{1, "2.0.json"}, {2, "cannot get latest version"}}},
      {200, R"({"latest-version":"2.0.json","minimum-required":"1.0.json"})", 200, R"({"files":[{"pa)",
       {{1, "2.0.json"}}},
      // Larger than any answer may be: the transfer stops at the cap instead of buffering it all.
      {200, R"({"latest-version":"2.0.json","minimum-required":"1.0.json","pad":")" + std::string(9 << 20, 'x') + "\"}",
       200, "{}", {{2, "无法获取远程服务器软件版本"}}},
      {200, R"({"latest-version":"2.0.json","minimum-required":"1.0.json","pad":)" + Nested(200000) + "}", 200,
       "{}", {{2, "无法获取远程服务器软件版本"}}},
      {200, R"({"latest-version":"2.0.json","minimum-required":"1.0.json"})", 200,
       R"({"files":[],"pad":)" + Nested(200000) + "}", {{1, "2.0.json"}}},
  };
  for (const auto& c : cases) {
    m_versionStatus = c.versionStatus;
    m_versionBody = c.versionBody;
    m_manifestStatus = c.manifestStatus;
    m_manifestBody = c.manifestBody;
    // Some bodies run to megabytes, so only their first 80 characters go into the failure text.
    EXPECT_EQ(RunUpdateCheck(m_checker.get()), -1) << c.versionBody.substr(0, 80);
    EXPECT_EQ(Messages(), c.messages) << c.versionBody.substr(0, 80) << " / " << c.manifestBody.substr(0, 80);
  }
}

TEST_F(UpdateCheckerTest, AServerThatAcceptsAndNeverAnswersEndsTheCheck) {
  SetDownloadTestOptions({"", 1, {}});
  testsupport::SilentServer silent;
  UpdateChecker checker(m_program.string(), silent.Url(""), "Lumora");
  checker.SetWindow(m_window.Handle());
  // The check runs on its own thread so that one lasting over 30 seconds is reported. get() then
  // waits for its end, which keeps the locals captured by reference alive long enough.
  auto check = std::async(std::launch::async, [&] { return RunUpdateCheck(&checker); });
  EXPECT_EQ(check.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(check.get(), -1);
  // Put back only after get(), so the running check sees the test's options throughout.
  SetDownloadTestOptions({});
  // One connection: the version request is not repeated and the manifest is not asked for.
  EXPECT_EQ(silent.Accepted(), 1);
  EXPECT_EQ(Messages(), (std::vector<Posted>{{2, "cannot get remote version"}, {2, "无法获取远程服务器软件版本"}}));
}

// The first pair "a9" becomes byte 0 and the last pair "9d" byte 19. The refused texts have 39
// digits, a 'g' in front, and nothing at all.
TEST(UpdateCheckerDigest, AcceptsFortyHexDigitsOfEitherCase) {
  auto lower = UpdateChecker::ParseDigest(kSha1Abc);
  ASSERT_TRUE(lower);
  EXPECT_EQ((*lower)[0], 0xa9);
  EXPECT_EQ((*lower)[19], 0x9d);
  EXPECT_EQ(UpdateChecker::ParseDigest("A9993E364706816ABA3E25717850C26C9CD0D89D"), lower);
  EXPECT_FALSE(UpdateChecker::ParseDigest("a9993e364706816aba3e25717850c26c9cd0d89"));
  EXPECT_FALSE(UpdateChecker::ParseDigest("g9993e364706816aba3e25717850c26c9cd0d89d"));
  EXPECT_FALSE(UpdateChecker::ParseDigest(""));
}

TEST(LaunchUpdater, StartsACopyOfTheUpdaterAndEndsTheClient) {
  TempDataDir data;
  fs::path folder = data.Root();
  fs::path marker = folder / "started";
  WriteFile(folder / "AutoUpdate", "#!/bin/sh\necho \"$0 $#\" > '" + marker.string() + "'\n");
  fs::permissions(folder / "AutoUpdate", fs::perms::owner_all);

  EXPECT_GT(StartUpdater(folder.string()), 0);
  // The script runs in a process of its own, so its output has to be waited for.
  EXPECT_TRUE(WaitUntil([&] { return !ReadFile(marker).empty(); }));
  // The path shows that the copy AutoUpdateTmp was run, not AutoUpdate, and the 0 that it got no
  // arguments.
  EXPECT_EQ(ReadFile(marker), (folder / "AutoUpdateTmp").string() + " 0\n");
  EXPECT_EQ(ReadFile(folder / "AutoUpdateTmp"), ReadFile(folder / "AutoUpdate"));

  EXPECT_EQ(StartUpdater((folder / "missing").string()), -1);
  LaunchUpdater();  // the test binary's folder holds no updater: the client ends all the same
  // A single release although StartUpdater was called twice before: starting the updater must not
  // by itself end the client.
  EXPECT_EQ(FakeEngine::Get().releases, 1);
}

}  // namespace
