// The lumora program's start-up, run as a real process in a private home.
#include "CSingleInstance.h"

#include "ChildProcess.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kExitSecondInstance = 255;  // -1
constexpr int kExitNoToolkit = 253;       // -3

// No display at all, whatever the machine has.
ProcessResult RunLumora(const std::vector<std::string>& args) {
  ProcessSpec spec;
  spec.program = (BinDir() / "lumora").string();
  spec.args = args;
  spec.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
  return RunProcess(spec);
}

TEST(StartupTest, FirstRunCopiesTheTemplateBeforeTheFirstLogLine) {
  TempDataDir home;
  fs::path data = home.DataHome() / "LumoraStu";
  ASSERT_FALSE(fs::exists(data));
  ProcessResult result = RunLumora({"LoginTy=0&ClassID=5&p=a|b|c|d|e"});
  EXPECT_EQ(result.exitCode, kExitNoToolkit) << result.err;
  EXPECT_EQ(ReadFile(data / "config.ini"), ReadFile(BinDir() / "LumoraStu" / "config.ini"));
  EXPECT_FALSE(ReadFile(data / "config.ini").empty());
  std::string log = ReadFile(data / "LumoraStu.log");
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\*{20}日志开始[-0-9: ]{19}\*{24}\r\n)"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(Error>>>>> \[\d+\]WinMain:\t\twindow toolkit init failed! no display)")))
      << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\*{20}日志结束[-0-9: ]{19}\*{24}\r\n$)"))) << log;
  EXPECT_TRUE(fs::is_directory(data / "crashDumps"));
}

TEST(StartupTest, SecondInstanceAsksTheFirstToRaiseAndReturnsMinusOne) {
  TempDataDir home;
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  std::atomic<int> raises{0};
  ASSERT_TRUE(first.Serve([&raises] { ++raises; }));

  ProcessResult result = RunLumora({"LoginTy=0&ClassID=5&p=a|b|c|d|e"});
  EXPECT_EQ(result.exitCode, kExitSecondInstance) << result.err;
  EXPECT_EQ(raises.load(), 1);
  std::string log = ReadFile(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_TRUE(std::regex_search(log, std::regex(R"( \[\d+\]WinMain:\t\tapp is already start\.\r\n)"))) << log;
  EXPECT_FALSE(fs::exists(home.DataHome() / "LumoraStu" / "crashDumps"));
}

TEST(StartupTest, AnUnwritableLogLeavesTheProgramRunning) {
  TempDataDir home;
  fs::create_directories(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  ProcessResult result = RunLumora({});
  EXPECT_EQ(result.exitCode, kExitNoToolkit) << result.err;
  EXPECT_TRUE(fs::is_directory(home.DataHome() / "LumoraStu" / "crashDumps"));
}

TEST(StartupTest, LockIsExclusiveWithinTheUser) {
  TempDataDir home;
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  CSingleInstance second;
  EXPECT_FALSE(second.Acquire());
  EXPECT_FALSE(CSingleInstance::AskToRaise());  // nobody serves yet
}

}  // namespace
