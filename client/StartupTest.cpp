// The lumora program's start-up, run as a real process in a private home.
#include "CSingleInstance.h"

#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "TempDataDir.h"
#include "TextPattern.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A parent sees only the low eight bits of an exit status, so a returned -1 arrives as 255, -2 as
// 254 and -3 as 253.
constexpr int kExitSecondInstance = 255;  // -1
constexpr int kExitLaunchRejected = 254;  // -2
constexpr int kExitNoToolkit = 253;       // -3

// Made on the first call and then shared, so tests may only read it. A test that changes program
// files makes a folder of its own, as the one with the missing skin does.
const PrivateProgramFolder& Program() {
  static const PrivateProgramFolder folder;
  return folder;
}

// "xcb" without a display: no display at all, whatever the machine has.
ProcessSpec Lumora(const std::vector<std::string>& args, const char* platform = "xcb") {
  ProcessSpec spec;
  spec.program = Program().Program().string();
  spec.args = args;
  // With "xcb" and both display names empty, the run ends at toolkit start with 253. Tests that
  // need the launch string parsed pass "offscreen", which needs no display.
  spec.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", platform}};
  return spec;
}

ProcessResult RunLumora(const std::vector<std::string>& args, const char* platform = "xcb") {
  return RunProcess(Lumora(args, platform));
}

TEST(StartupTest, FirstRunCopiesTheTemplateBeforeTheFirstLogLine) {
  TempDataDir home;
  fs::path data = home.DataHome() / "LumoraStu";
  ASSERT_FALSE(fs::exists(data));
  ProcessResult result = RunLumora({"LoginTy=0&ClassID=5&p=a|b|c|d|e"});
  EXPECT_EQ(result.exitCode, kExitNoToolkit) << result.err;
  EXPECT_EQ(ReadFile(data / "config.ini"), ReadFile(Program().Root() / "LumoraStu" / "config.ini"));
  // Two empty strings would also pass the comparison above, so the copy must hold something.
  EXPECT_FALSE(ReadFile(data / "config.ini").empty());
  std::string log = ReadFile(data / "LumoraStu.log");
  EXPECT_TRUE(TextPattern(R"(^\*{20}日志开始[-0-9: ]{19}\*{24}\r\n)").Finds(log)) << log;
  EXPECT_TRUE(TextPattern(R"(Error>>>>> \[\d+\]WinMain:\t\twindow toolkit init failed! no display)").Finds(log))
      << log;
  EXPECT_TRUE(TextPattern(R"(\*{20}日志结束[-0-9: ]{19}\*{24}\r\n$)").Finds(log)) << log;
  EXPECT_TRUE(fs::is_directory(data / "crashDumps"));
}

TEST(StartupTest, SecondInstanceAsksTheFirstToRaiseAndReturnsMinusOne) {
  TempDataDir home;
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  // This thread is blocked in RunLumora when the request comes, so the callback may run on another
  // one.
  std::atomic<int> raises{0};
  ASSERT_TRUE(first.Serve([&raises] { ++raises; }));

  ProcessResult result = RunLumora({"LoginTy=0&ClassID=5&p=a|b|c|d|e"});
  EXPECT_EQ(result.exitCode, kExitSecondInstance) << result.err;
  // Read without waiting: the raise has to be done by the time the second instance has exited.
  EXPECT_EQ(raises.load(), 1);
  std::string log = ReadFile(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_TRUE(TextPattern(R"( \[\d+\]WinMain:\t\tapp is already start\.\r\n)").Finds(log)) << log;
  // The second instance must leave before the step that makes this folder, which a first instance
  // does reach.
  EXPECT_FALSE(fs::exists(home.DataHome() / "LumoraStu" / "crashDumps"));
}

TEST(StartupTest, AnUnwritableLogLeavesTheProgramRunning) {
  TempDataDir home;
  // A folder in the log's place cannot be opened for writing as a file, not even by root, whom
  // file permissions would not stop. Exit code 253 then shows that start-up still got as far as
  // the toolkit.
  fs::create_directories(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  ProcessResult result = RunLumora({});
  EXPECT_EQ(result.exitCode, kExitNoToolkit) << result.err;
  EXPECT_TRUE(fs::is_directory(home.DataHome() / "LumoraStu" / "crashDumps"));
}

TEST(StartupTest, RejectedLaunchStringExitsMinusTwoWithoutQuotes) {
  TempDataDir home;
  // The quotes here are part of the arguments themselves. Both arguments are joined with a blank
  // and lose their quotes, so x"y ends up as xy in the log lines below. The p value has two
  // fields, where the launch strings accepted elsewhere have five.
  ProcessResult result = RunLumora({"\"LoginTy=0&ClassID=5&p=a|b\"", "x\"y"}, "offscreen");
  EXPECT_EQ(result.exitCode, kExitLaunchRejected) << result.err;
  std::string log = ReadFile(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_NE(log.find("start login webParames: LoginTy=0&ClassID=5&p=a|b xy\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("web parames invalid: LoginTy=0&ClassID=5&p=a|b xy\r\n"), std::string::npos) << log;

  // No arguments at all must be rejected with the same code.
  result = RunLumora({}, "offscreen");
  EXPECT_EQ(result.exitCode, kExitLaunchRejected) << result.err;
}

TEST(StartupTest, RunningClientKeepsTheSecondOneOut) {
  TempDataDir home;
  fs::path logPath = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  // The first client is meant to keep running, so it is a ChildProcess; RunLumora would wait for
  // its end.
  ChildProcess first(Lumora({"LoginTy=0&ClassID=5&p=a|b|c|d|e"}, "offscreen"));
  // The parse comes after the instance socket is served.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(logPath).find("start login webParames") != std::string::npos; }));

  // Another ClassID makes no difference: the second client is kept out whatever class it asks for.
  ProcessResult second = RunLumora({"LoginTy=0&ClassID=6&p=a|b|c|d|e"}, "offscreen");
  EXPECT_EQ(second.exitCode, kExitSecondInstance) << second.err;
  EXPECT_NE(ReadFile(logPath).find("app is already start."), std::string::npos);
  // A zero wait only polls, and an empty result means the first client is still alive.
  EXPECT_FALSE(first.WaitExit(std::chrono::milliseconds(0)));
  first.Signal(SIGTERM);
  EXPECT_TRUE(first.WaitExit(std::chrono::seconds(20)));
}

TEST(StartupTest, AMissingClassroomSkinIsLoggedAndEndsTheClientWithoutACrash) {
  TempDataDir home;
  PrivateProgramFolder program;
  // fs::remove takes away one entry, not a filled folder. The recursive copy then gives this
  // program its own skins, so deleting one leaves those under BinDir() alone.
  fs::remove(program.Root() / "DlgRes");
  fs::copy(BinDir() / "DlgRes", program.Root() / "DlgRes", fs::copy_options::recursive);
  fs::remove(program.Root() / "DlgRes" / "ClassStudentDlg.xml");
  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=5&p=a|b|c|d|e"};
  // Names a deploy file that this test never creates.
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", (home.Root() / "none.ini").string()}};
  ProcessResult result = RunProcess(spec);
  EXPECT_EQ(result.exitCode, kExitNoToolkit) << result.err;
  std::string log = ReadFile(home.DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_NE(log.find("the classroom window cannot be made: skin \"ClassStudentDlg.xml\" missing or broken"),
            std::string::npos)
      << log;
  // The folder may exist, but a file in it would mean that the client crashed instead of ending by
  // itself.
  EXPECT_FALSE(fs::exists(home.DataHome() / "LumoraStu" / "crashDumps") &&
               !fs::is_empty(home.DataHome() / "LumoraStu" / "crashDumps"));
}

TEST(StartupTest, LockIsExclusiveWithinTheUser) {
  TempDataDir home;
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  // Both objects live in one process, so the lock must tell holders apart and not just processes.
  CSingleInstance second;
  EXPECT_FALSE(second.Acquire());
  EXPECT_FALSE(CSingleInstance::AskToRaise());  // nobody serves yet
}

}  // namespace
