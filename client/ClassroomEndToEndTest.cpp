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
#include <memory>
#include <set>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Distinct colours in a grid of samples: a blank or single-colour picture has one or two.
size_t Colours(const QImage& image) {
  std::set<QRgb> colours;
  // Sampling each seventh pixel both ways keeps this cheap: an 800x600 picture gives 115 x 86 =
  // 9890 samples. The set drops repeats, and a null image has no rows, so it counts 0.
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      colours.insert(image.pixel(x, y));
  return colours.size();
}

TEST(ClassroomEndToEndTest, JoinsTheDemoClassShowsItAndLeavesCleanlyOnSignal) {
  // Locals are destroyed in reverse order, so the lumora and sim objects declared below go before
  // the folder that holds their files.
  TempDataDir home;
  PrivateProgramFolder program;
  fs::path record = home.Root() / "actions.jsonl";
  CSimProcess sim("demo.json", record, 0, 0, 10.0);
  fs::path deploy = home.Root() / "deploy.ini";
  // Needs the running sim for its settings, and must be on disk before lumora starts, since
  // LUMORA_DEPLOY points at it.
  WriteFile(deploy, sim.DeploySettings());
  fs::path shots = home.Root() / "shots";

  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()},
              {"LUMORA_SNAPSHOT_DIR", shots.string()}, {"LUMORA_SNAPSHOT_SECONDS", "1"}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  // Reads the file afresh on each call, so polling sees new lines. It matches anywhere in the log:
  // a line written before the wait began counts too, and the order of waits proves nothing about
  // the order of lines.
  auto logHas = [&](const std::string& text) { return ReadFile(log).find(text) != std::string::npos; };

  ASSERT_TRUE(WaitUntil([&] { return logHas("room 1001 entered"); })) << ReadFile(log);
  EXPECT_TRUE(WaitUntil([&] { return logHas("window maximised"); })) << ReadFile(log);
  ASSERT_TRUE(WaitUntil([&] { return logHas("class state 1"); })) << ReadFile(log);
  // Waits for the second picture although the first is the one examined: once the second exists,
  // the first is no longer being written.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(shots / "shot-0002.png"); }));
  {
    // QGuiApplication keeps using argc and argv, so they are declared before it and outlive it;
    // the block ends all three before lumora is told to leave.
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
  // Stops the test when there is no exit code, as the next line dereferences it.
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << lumora.Stderr();
  // The sim writes its record in its own process, so the entry may turn up after lumora has
  // exited; hence a wait here.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record).find("\"type\":\"logout\"") != std::string::npos; }))
      << ReadFile(record);
  // SIGINT is 2. No wait is needed: lumora has exited and writes no more to its log.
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
    // One read serves both searches, so they judge the same state of the record.
    std::string actions = ReadFile(record);
    return actions.find("\"type\":\"logout\"") != std::string::npos ||
           actions.find("\"type\":\"disconnected\"") != std::string::npos;
  })) << ReadFile(record);
}

// A private session bus, optionally with the desktop's screen saver service on it.
class CSessionBus {
public:
  explicit CSessionBus(bool withScreenSaver)
      : m_daemon(ProcessSpec{"/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"}, {}, {}}) {
    // The daemon prints its address on descriptor 1; the newline shows that the whole line has
    // arrived.
    if (!m_daemon.WaitForOutput("\n", std::chrono::seconds(20)))
      throw std::runtime_error("dbus-daemon did not start");
    m_address = m_daemon.Stdout();
    // Cuts the line break: in "unix:path=/tmp/x\n" the last other character is at 15, so erasing
    // starts at 16.
    m_address.erase(m_address.find_last_not_of("\r\n") + 1);
    if (!withScreenSaver)
      return;
    m_screenSaver = std::make_unique<ChildProcess>(
        ProcessSpec{FAKE_SCREENSAVER, {"screensaver"}, {{"DBUS_SESSION_BUS_ADDRESS", m_address}}, {}});
    // Holds the constructor until the service reports ready, so a client started afterwards finds
    // it. The word stays in the output that Heard() returns.
    if (!m_screenSaver->WaitForOutput("ready\n", std::chrono::seconds(20)))
      throw std::runtime_error("fake_screensaver did not start");
  }
  const std::string& Address() const { return m_address; }
  std::string Heard() { return m_screenSaver ? m_screenSaver->Stdout() : std::string(); }

private:
  // Declared before m_screenSaver so that it is destroyed after it: the service goes first, then
  // its bus.
  ChildProcess m_daemon;
  std::unique_ptr<ChildProcess> m_screenSaver;
  std::string m_address;
};

// The screen stays on from the class's start to its end through the desktop's service; with
// no service one line says so. Nothing else is started for it.
TEST(ClassroomEndToEndTest, TheScreenStaysOnWhileTheClassIsOn) {
  // Each round builds its own bus, home and sim, so the second starts with a new log and nothing
  // heard.
  for (bool withService : {true, false}) {
    SCOPED_TRACE(withService ? "screen saver service" : "no service");
    CSessionBus bus(withService);
    TempDataDir home;
    PrivateProgramFolder program;
    CSimProcess sim("test-class-ends.json", home.Root() / "actions.jsonl");
    fs::path deploy = home.Root() / "deploy.ini";
    WriteFile(deploy, sim.DeploySettings());
    ProcessSpec spec;
    spec.program = program.Program().string();
    spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|x|e"};
    // No xdg-screensaver or xset to fall back on: an empty PATH.
    spec.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", deploy.string()},
                {"DBUS_SESSION_BUS_ADDRESS", bus.Address()}, {"PATH", (home.Root() / "nothing").string()}};
    ChildProcess lumora(spec);
    fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
    auto logHas = [&](const std::string& text) { return ReadFile(log).find(text) != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] { return logHas("class state 2"); })) << ReadFile(log);
    if (withService) {
      EXPECT_TRUE(WaitUntil([&] { return bus.Heard().find("UnInhibit") != std::string::npos; })) << bus.Heard();
      // Comparing the whole output also rules out a second Inhibit or a release with a number
      // other than the 41 handed out.
      EXPECT_EQ(bus.Heard(), "ready\nInhibit lumora 正在上课 -> 41\nUnInhibit 41\n");
      // A missing "kept on" line fails as well: find then gives npos, the largest size_t, which is
      // not below any position.
      EXPECT_LT(ReadFile(log).find("screen kept on by org.freedesktop.ScreenSaver"), ReadFile(log).find("class state 2"));
    } else {
      std::string text = ReadFile(log);
      size_t first = text.find("nor the desktop portal keeps the screen on");
      EXPECT_NE(first, std::string::npos) << text;
      // Searching from one past the first hit finds a repeat. Were there no first hit, npos + 1
      // wraps to 0 and this check passes, leaving the failure to the one above.
      EXPECT_EQ(text.find("nor the desktop portal keeps the screen on", first + 1), std::string::npos);
    }
    lumora.Signal(SIGTERM);
    ASSERT_TRUE(lumora.WaitExit(std::chrono::seconds(30)).has_value());
    // Read after the exit, so that output from the shutdown counts too.
    EXPECT_EQ(lumora.Stderr().find("xdg-screensaver"), std::string::npos) << lumora.Stderr();
  }
}

}  // namespace
