// lumora as a real process against lumora-sim: it joins the demo class, shows its window,
// follows the class state, and leaves the room when told to end from outside.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Distinct colours in a grid of samples: a blank or single-colour picture has one or two.
size_t Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      colours.insert(image.pixel(x, y));
  return colours.size();
}

TEST(ClassroomEndToEndTest, JoinsTheDemoClassShowsItAndLeavesCleanlyOnSignal) {
  TempDataDir home;
  PrivateProgramFolder program;
  fs::path record = home.Root() / "actions.jsonl";
  CSimProcess sim("demo.json", record, 0, 0, 10.0);
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, sim.DeploySettings());
  fs::path shots = home.Root() / "shots";

  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()},
              {"LUMORA_SNAPSHOT_DIR", shots.string()}, {"LUMORA_SNAPSHOT_SECONDS", "1"}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  auto logHas = [&](const std::string& text) { return ReadFile(log).find(text) != std::string::npos; };

  ASSERT_TRUE(WaitUntil([&] { return logHas("room 1001 entered"); })) << ReadFile(log);
  EXPECT_TRUE(WaitUntil([&] { return logHas("window maximised"); })) << ReadFile(log);
  ASSERT_TRUE(WaitUntil([&] { return logHas("class state 1"); })) << ReadFile(log);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(shots / "shot-0002.png"); }));
  {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QImage shot((shots / "shot-0001.png").string().c_str());
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 800);
    EXPECT_GT(Colours(shot), 20u);
  }

  lumora.Signal(SIGINT);
  std::optional<int> code = lumora.WaitExit(std::chrono::seconds(30));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << lumora.Stderr();
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record).find("\"type\":\"logout\"") != std::string::npos; }))
      << ReadFile(record);
  EXPECT_TRUE(logHas("signal 2: leaving the class"));
}

TEST(ClassroomEndToEndTest, EndingWhileTheRoomFloodsTheWindowLeavesCleanly) {
  TempDataDir home;
  PrivateProgramFolder program;
  fs::path record = home.Root() / "actions.jsonl";
  CSimProcess sim("bench-shapes.json", record);
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, sim.DeploySettings());
  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|x|e"};
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  // Shape records still pour in while the window goes.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("WM_CLASS_COMMAND cmd:46") != std::string::npos; }));
  lumora.Signal(SIGTERM);
  std::optional<int> code = lumora.WaitExit(std::chrono::seconds(60));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << lumora.Stderr();
  // The room hears the student leave, or has already let go of a student that fell behind
  // its flood.
  EXPECT_TRUE(WaitUntil([&] {
    std::string actions = ReadFile(record);
    return actions.find("\"type\":\"logout\"") != std::string::npos ||
           actions.find("\"type\":\"disconnected\"") != std::string::npos;
  })) << ReadFile(record);
}

}  // namespace
