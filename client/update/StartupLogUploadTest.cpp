// lumora started after a crash packs the dumps at start-up, as a real process.
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "TempDataDir.h"
#include "TextPattern.h"

#include <gtest/gtest.h>


using namespace testsupport;
namespace fs = std::filesystem;

namespace {

ProcessResult RunLumora(const PrivateProgramFolder& program, const fs::path& deploy) {
  ProcessSpec process;
  process.program = program.Program().string();
  process.args = {"LoginTy=0&ClassID=5&p=a|b|c|d|e"};
  process.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}, {"LUMORA_DEPLOY", deploy.string()}};
  return RunProcess(process);
}

TEST(StartupLogUpload, CrashDumpsArePackedAndDeletedAtStartUp) {
  TempDataDir home;
  fs::path data = home.DataHome() / "LumoraStu";
  PrivateProgramFolder program;
  // An existing data folder: the program folder's template is not copied in.
  WriteFile(data / "config.ini", "[LumoraStu]\r\nUploadLogTime=0\r\n");
  WriteFile(data / "crashDumps" / "20240101_120000.dmp", "dump");
  WriteFile(data / "logs" / "engine.log", "engine");
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, "[Deploy]\nLogUploadUrl=\n");  // pack only: the process ends at once

  RunLumora(program, deploy);

  EXPECT_FALSE(fs::exists(data / "crashDumps" / "20240101_120000.dmp"));
  int archives = 0;
  for (const auto& item : fs::directory_iterator(data / "Temp"))
    archives += TextPattern(R"(LumoraStu\d{8}_\d{6}Log\.zip)").Matches(item.path().filename().string());
  EXPECT_EQ(archives, 1);
  EXPECT_TRUE(TextPattern(R"(UploadLogTime=20\d{10})").Finds(ReadFile(data / "config.ini")));

  // A second start right after is held back by UploadLogTime: the new dump stays.
  WriteFile(data / "crashDumps" / "20240101_130000.dmp", "dump");
  RunLumora(program, deploy);
  EXPECT_TRUE(fs::exists(data / "crashDumps" / "20240101_130000.dmp"));
}

}  // namespace
