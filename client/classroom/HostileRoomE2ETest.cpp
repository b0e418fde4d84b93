// What a hostile room and web side send, while the student types: the real classroom window
// over the real engine against lumora-sim serving picture bombs, a page that never ends, a
// data folder that cannot be written, chats of a megabyte and a line longer than the engine
// reads. Through every fault, a line typed into the chat box and sent reaches the room's record
// within a second, the window keeps taking its pictures, and resident memory stays under 200 MB.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CButtonUI.h"
#include "CData.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSimProcess.h"
#include "ChatListCtrl.h"
#include "ClassStudentDlg.h"
#include "SnapshotFolder.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ADDRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LUMORA_ADDRESS_SANITIZED)
#include <sanitizer/allocator_interface.h>
#endif

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A sanitized build holds shadow memory and up to 256 MiB of freed blocks in quarantine, so
// its resident size says little of the client's own: there the allocator's count of live
// blocks is held to the bound instead. Its code also runs three to ten times slower (a first
// line typed while a flood of long chats is laid out took 3.4 s there): its bound only tells
// a slow window from a frozen one, which took minutes.
#if defined(__SANITIZE_ADDRESS__) || defined(LUMORA_ADDRESS_SANITIZED)
constexpr long kSlowdown = 10;
long ResidentMiB() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() >> 20); }
#else
constexpr long kSlowdown = 1;
long ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6)) / 1024;
  return -1;
}
#endif

constexpr long kMemoryMiB = 200;
constexpr long kChatWithinMs = 1000 * kSlowdown;

size_t Count(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

class HostileRoomE2ETest : public ::testing::Test {
protected:
  void TearDown() override {
    if (m_window) {
      m_window->DestroyWindow();
      CData::Instance().Logout();
      ReleaseLib();
    }
  }

  void Enter(const std::string& scenario) {
    fs::create_directories(m_home.DataHome() / "LumoraStu");
    m_sim = std::make_unique<CSimProcess>(scenario, m_record);
    WriteFile(m_home.Root() / "deploy.ini",
              m_sim->DeploySettings() + "Chat=127.0.0.1:" + std::to_string(m_sim->RoomPort()) + "/chatserver\n");
    setenv("LUMORA_DEPLOY", (m_home.Root() / "deploy.ini").c_str(), 1);
    setenv("LUMORA_SNAPSHOT_DIR", m_shots.Folder().c_str(), 1);
    setenv("LUMORA_SNAPSHOT_SECONDS", "1", 1);
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
    InitLibrary(GetDataFolder().c_str(), LogCallback, nullptr);
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
    m_window = std::make_unique<ClassStudentDlg>();
    ASSERT_TRUE(m_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
    m_window->ShowWindow(true);
    // The class allows a line every few seconds; its clock moves on by that much per line.
    m_window->Commands().now = [seconds = std::int64_t{0}]() mutable { return seconds += 1000; };
    ASSERT_TRUE(Await([&] { return m_window->Controls().sendMsgEdt->IsVisible(); }, 60000)) << "no chat box";
  }

  // Processes the window's events until `condition` holds, noting the highest resident memory.
  bool Await(const std::function<bool()>& condition, int timeoutMs) {
    return uitest::PumpUntil([&] {
      m_peak = std::max(m_peak, ResidentMiB());
      return condition();
    }, timeoutMs);
  }

  std::string Log() const { return ReadFile(m_home.DataHome() / "LumoraStu" / "LumoraStu.log"); }
  std::string Record() const { return ReadFile(m_record); }
  size_t Recorded(const std::string& type) const { return Count(Record(), "\"type\":\"" + type + "\""); }

  // Types a line into the chat box and sends it; the milliseconds until the room recorded it.
  long Say() {
    CClassControls& c = m_window->Controls();
    std::string text = "typed line " + std::to_string(++m_said);
    EXPECT_TRUE(uitest::Click(c.sendMsgEdt));
    uitest::TypeText(*m_window, Utf8ToWide(text));
    auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(uitest::Click(c.btnSendChat));
    // The room records the line in its markup: the text ends where its span does.
    std::string recorded = text + "<";
    EXPECT_TRUE(Await([&] { return Record().find(recorded) != std::string::npos; }, 30000))
        << text << " never reached the room";
    long took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
    m_slowest = std::max(m_slowest, took);
    m_times += (m_times.empty() ? "" : " ") + std::to_string(took);
    return took;
  }

  // Types a line at each window picture until `condition` holds: chat goes on while the fault
  // does, at a pace a student types.
  bool SayUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      int remaining = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (remaining <= 0)
        return false;
      Say();
      int shot = m_shots.Count();
      Await([&] { return m_shots.Count() > shot || condition(); }, remaining);
    }
    return true;
  }

  // Two more window pictures come, typing all the while.
  void ExpectPicturesKeepComing() {
    int next = m_shots.Count() + 2;
    EXPECT_TRUE(SayUntil([&] { return m_shots.Count() >= next; }, 30000)) << "the window stopped taking pictures";
  }

  void ExpectBoundsHeld() {
    m_peak = std::max(m_peak, ResidentMiB());
    std::cout << m_said << " typed lines, to the room in " << m_times << " ms; memory at most " << m_peak << " MiB\n";
    EXPECT_LT(m_slowest, kChatWithinMs);
    EXPECT_LT(m_peak, kMemoryMiB);
  }

  void ExpectTheClassGoesOnThroughHostilePages();

  TempDataDir m_home;
  fs::path m_record = m_home.Root() / "record.jsonl";
  SnapshotFolder m_shots{m_home.Root() / "shots"};
  std::unique_ptr<CSimProcess> m_sim;
  std::unique_ptr<ClassStudentDlg> m_window;
  int m_said = 0;
  long m_slowest = 0;
  std::string m_times;
  long m_peak = 0;
};

// Pages of 16000 and 30000 pixels square (a few megabytes on the wire each) and a page answer
// that never ends, shown one after the other while the student types.
void HostileRoomE2ETest::ExpectTheClassGoesOnThroughHostilePages() {
  Enter("test-hostile-pages.json");
  for (const std::string logged : {"hostile/bomb16000/0001.png is not a picture",
                                   "hostile/bomb30000/0001.png is not a picture",
                                   "cut: its body is longer than 33554432 bytes"}) {
    ASSERT_TRUE(SayUntil([&] { return Log().find(logged) != std::string::npos; }, 90000)) << logged << "\n" << Log();
    ExpectPicturesKeepComing();
  }
  // After the faults: the last page of the scenario, and the class as before.
  ASSERT_TRUE(SayUntil([&] { return Recorded("invitation") >= 24; }, 60000)) << Record();
  ExpectPicturesKeepComing();
  ExpectBoundsHeld();
}

TEST_F(HostileRoomE2ETest, PictureBombsAndAnEndlessPageLeaveTheChatGoing) {
  ExpectTheClassGoesOnThroughHostilePages();
}

TEST_F(HostileRoomE2ETest, WithADataFolderThatCannotBeWrittenPagesShowAndTheChatGoesOn) {
  // A file where the page folder should be refuses every page, to root as well.
  fs::create_directories(m_home.DataHome() / "LumoraStu");
  WriteFile(m_home.DataHome() / "LumoraStu" / "Temp", "not a folder");
  ExpectTheClassGoesOnThroughHostilePages();
  EXPECT_NE(Log().find("/docs/0002/0001.png cannot be stored as"), std::string::npos) << Log();
}

// A fellow student's chat of a megabyte, live and then in the history the room replays on
// entry, among 99 chats of 11 KB; then a line longer than the engine reads, and a dropped
// connection. The student comes back once, sees the whole history, and stays.
TEST_F(HostileRoomE2ETest, AMegabyteChatAndAnOverlongLineCostNoReconnectsAndTheHistoryComesWhole) {
  nlohmann::json steps = nlohmann::json::array();
  steps.push_back({{"at", 0}, {"do", "join"}, {"member", {{"key", "s200"}, {"name", "李华"}, {"role", "0"}, {"userId", "200"}}}});
  steps.push_back({{"at", 0}, {"do", "classState"}, {"state", "1"}});
  for (int k = 0; k < 99; ++k)
    steps.push_back({{"at", 0}, {"do", "chat"}, {"from", "s200"}, {"text", "chat " + std::to_string(k) + " " + std::string(11 * 1024, 'y')}});
  steps.push_back({{"at", 0}, {"do", "chat"}, {"from", "s200"}, {"text", "megabyte " + std::string(1000000, 'x')}});
  steps.push_back({{"at", 1}, {"do", "rawText"}, {"text", "xxxxxxxxxxxxxxxx"}, {"repeat", 70000}});
  steps.push_back({{"at", 2}, {"do", "drop"}, {"user", "5001"}});
  fs::path scenario = m_home.Root() / "megabyte-chat.json";
  WriteFile(scenario, nlohmann::json{{"class", {{"id", "1001"}}}, {"steps", steps}}.dump());
  Enter(scenario.string());

  ChatListCtrl* chat = m_window->Controls().chatAllMsg;
  ASSERT_TRUE(SayUntil([&] { return Log().find("room line longer than 1048576 bytes, skipped") != std::string::npos; },
                       60000))
      << Log();
  // A line typed while the connection is down is lost with it: the student waits to be back.
  ASSERT_TRUE(Await([&] { return Recorded("login") >= 2; }, 60000)) << "the dropped student never came back";
  // The history in several lines: the megabyte chat among the hundred, each once.
  ASSERT_TRUE(Await([&] { return Log().find("100 entries in the list") != std::string::npos; }, 60000)) << Log();
  EXPECT_GE(chat->GetCount(), 100);
  ExpectPicturesKeepComing();
  ExpectPicturesKeepComing();
  std::string log = Log();
  EXPECT_EQ(Count(log, "connection to the room lost"), 1u) << log;
  EXPECT_EQ(Recorded("login"), 2u) << "a reconnect storm";
  ExpectBoundsHeld();
}

}  // namespace
