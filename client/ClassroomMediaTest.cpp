// The classroom's media end to end: lumora and lumora-sim as processes, the teacher's video
// seen in the window's pictures, class music started and stopped by the room.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The client's start and libvlc's in a sanitized build on a busy machine take their time.
constexpr std::chrono::seconds kFirstFrame{60};

// Where the simulated teacher's face shows: its colour is nowhere else in the window.
std::vector<size_t> FacePixels(const QImage& shot) {
  std::vector<size_t> at;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QRgb p = shot.pixel(x, y);
      // Light skin after the JPEG round trip: no picture of the window's skin comes close.
      if (qRed(p) > 0xE8 && qGreen(p) > 0xB8 && qGreen(p) < 0xE4 && qBlue(p) > 0x88 && qBlue(p) < 0xC0)
        at.push_back(static_cast<size_t>(y) * shot.width() + x);
    }
  return at;
}

// Where the simulated fellow student's shirt shows (pink, nowhere in the window's skin), as a
// bounding box; empty without.
QRect ShirtBox(const QImage& shot) {
  QRect box;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QRgb p = shot.pixel(x, y);
      if (qRed(p) > 0xC0 && qGreen(p) > 0x28 && qGreen(p) < 0x68 && qBlue(p) > 0x58 && qBlue(p) < 0xA0)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The simulated fellow student's camera background (purple), after the JPEG round trip.
bool IsStudentBackground(QRgb p) {
  return std::abs(qRed(p) - 0x3B) < 12 && std::abs(qGreen(p) - 0x2E) < 12 && std::abs(qBlue(p) - 0x5A) < 12;
}

bool IsBlack(QRgb p) { return qRed(p) < 0x10 && qGreen(p) < 0x10 && qBlue(p) < 0x10; }

// The leftmost and rightmost pixels of row `y` that `match` accepts (-1, -1 when none).
template <typename Match>
std::pair<int, int> RowExtent(const QImage& shot, int y, Match match) {
  int left = -1, right = -1;
  for (int x = 0; x < shot.width(); ++x)
    if (match(shot.pixel(x, y))) {
      left = left < 0 ? x : left;
      right = x;
    }
  return {left, right};
}

QRect BoxOf(const QImage& shot, const std::vector<size_t>& pixels) {
  QRect box;
  for (size_t i : pixels)
    box |= QRect(static_cast<int>(i % shot.width()), static_cast<int>(i / shot.width()), 1, 1);
  return box;
}

// lumora in a private home on Qt's offscreen platform, against lumora-sim playing `scenario`;
// the window's pictures (one a second) show what the student would see.
class ClassroomRun {
public:
  explicit ClassroomRun(const std::string& scenario) : m_sim(scenario, m_home.Root() / "actions.jsonl") {
    fs::path deploy = m_home.Root() / "deploy.ini";
    WriteFile(deploy, "[Env0]\nRoom=" + m_sim.RoomAddresses() + "\nClassCtrl=" + m_sim.HttpBase() +
                          "/set/set.xml\nMusic=" + m_sim.HttpBase() + "\nChatPicture=" + m_sim.HttpBase() +
                          "/liveclass/teacher/assets/images/chat/\nAccount=" + m_sim.HttpBase() + "\n");
    ProcessSpec spec;
    spec.program = m_program.Program().string();
    spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
    spec.env = {{"QT_QPA_PLATFORM", "offscreen"},
                {"LUMORA_DEPLOY", deploy.string()},
                {"LUMORA_SNAPSHOT_DIR", Shots().string()},
                {"LUMORA_SNAPSHOT_SECONDS", "1"}};
    m_lumora = std::make_unique<ChildProcess>(spec);
  }
  ~ClassroomRun() {
    m_lumora->Signal(SIGTERM);
    m_lumora->WaitExit(std::chrono::seconds(10));
  }
  std::string Log() const { return ReadFile(m_home.DataHome() / "LumoraStu" / "LumoraStu.log"); }
  std::string HttpBase() const { return m_sim.HttpBase(); }
  // The face's pixels; waits for a first picture.
  std::vector<size_t> Face() const {
    QImage shot;
    WaitUntil([&] { return !(shot = Screen()).isNull(); });
    return FacePixels(shot);
  }
  // The newest complete window picture (the client may be writing the last one).
  QImage Screen() const {
    std::vector<fs::path> shots;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Shots(), error))
      if (entry.path().extension() == ".png")
        shots.push_back(entry.path());
    std::sort(shots.rbegin(), shots.rend());
    QImage shot;
    for (const fs::path& path : shots)
      if (shot.load(QString::fromStdString(path.string())))
        break;
    return shot.convertToFormat(QImage::Format_RGB32);
  }

private:
  fs::path Shots() const { return m_home.Root() / "shots"; }

  TempDataDir m_home;
  PrivateProgramFolder m_program;
  CSimProcess m_sim;
  std::unique_ptr<ChildProcess> m_lumora;
};

TEST(ClassroomMediaTest, TeacherVideoShowsAndMovesAndClassMusicFollowsTheRoom) {
  ASSERT_TRUE(EnsurePulseServer().empty());
  ClassroomRun run("test-media.json");

  // Frames on the screen: the face is there, and the picture moves between two looks.
  std::vector<size_t> first;
  ASSERT_TRUE(WaitUntil([&] { return (first = run.Face()).size() > 500; }, kFirstFrame)) << run.Log();
  QImage before = run.Screen();
  EXPECT_TRUE(WaitUntil([&] {
    QImage now = run.Screen();
    if (now.size() != before.size())
      return false;
    size_t changed = 0;
    for (size_t i : first)
      changed += now.pixel(i % now.width(), i / now.width()) != before.pixel(i % now.width(), i / now.width());
    // The sweeping bar crosses the face within a few seconds.
    return changed > 50;
  }));

  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("class music on: " + run.HttpBase()) != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("class music off (was playing)") != std::string::npos; }))
      << run.Log();
  // The camera goes off: the video goes away.
  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("teacher video stopped") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return run.Face().size() < 50; }));
}

// A fellow student who interacts with the camera on: his own picture (not the teacher's) in
// the interaction box under the teacher's video, moving, while the teacher's plays on.
TEST(ClassroomMediaTest, AnInteractingStudentsCameraShowsInItsBoxBesideTheTeachers) {
  ClassroomRun run("test-student-video.json");
  QImage shot;
  QRect shirt, face;
  ASSERT_TRUE(WaitUntil(
      [&] {
        shot = run.Screen();
        shirt = ShirtBox(shot);
        face = BoxOf(shot, FacePixels(shot));
        return shirt.width() * shirt.height() > 400 && face.width() * face.height() > 400;
      },
      kFirstFrame))
      << run.Log();
  // Two pictures, one above the other in the right column: the student's under the teacher's.
  EXPECT_FALSE(shirt.intersects(face));
  EXPECT_GT(shirt.top(), face.bottom());
  EXPECT_GT(shirt.left(), shot.width() / 2);
  // The first picture may come before the watchdog's first look at the progress.
  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("student video shown") != std::string::npos; }));
  // What is beside his camera's picture is the box's own background, as beside the
  // teacher's: no black bands.
  const int row = shirt.top() - 4;
  const auto [left, right] = RowExtent(shot, row, IsStudentBackground);
  ASSERT_GT(right - left, shirt.width());
  for (int x : {left - 3, right + 3})
    EXPECT_FALSE(IsBlack(shot.pixel(x, row))) << "beside the picture at " << x << "," << row;
  // The student's picture moves: the nodding head changes what is above the shirt.
  QRect head(shirt.left(), std::max(0, shirt.top() - shirt.height()), shirt.width(), shirt.height());
  QImage before = shot.copy(head);
  EXPECT_TRUE(WaitUntil([&] {
    QImage now = run.Screen();
    return now.size() == shot.size() && now.copy(head) != before;
  }));
}

TEST(ClassroomMediaTest, AStalledStreamGivesWayToTheTeachersPicture) {
  ClassroomRun run("test-video-stall.json");
  ASSERT_TRUE(WaitUntil([&] { return run.Face().size() > 500; }, kFirstFrame)) << run.Log();
  // The camera stays on but no frame comes any more: no frozen picture is left, once the player
  // has used up what it had received (a slow sanitized player may hold many seconds of it).
  EXPECT_TRUE(WaitUntil([&] { return run.Face().size() < 50; }, kFirstFrame)) << run.Log();
  EXPECT_NE(run.Log().find("teacher video hidden"), std::string::npos);
}

}  // namespace
