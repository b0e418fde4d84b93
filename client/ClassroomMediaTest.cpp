// The classroom's media end to end under Xvfb: lumora and lumora-sim as processes, the
// teacher's video seen on the X screen, class music started and stopped by the room.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Pixels of the X screen (0x00RRGGBB), or empty.
std::vector<std::uint32_t> Grab(const std::string& display, int& width) {
  xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
  std::vector<std::uint32_t> pixels;
  if (!xcb_connection_has_error(x)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    width = screen->width_in_pixels;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                         screen->height_in_pixels, ~0u),
        nullptr);
    if (image) {
      auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
      pixels.assign(data, data + xcb_get_image_data_length(image) / 4);
      for (auto& p : pixels)
        p &= 0xFFFFFF;
    }
    free(image);
  }
  xcb_disconnect(x);
  return pixels;
}

// Where the simulated teacher's face shows: its colour is nowhere else on screen.
std::vector<size_t> FacePixels(const std::vector<std::uint32_t>& pixels) {
  std::vector<size_t> at;
  for (size_t i = 0; i < pixels.size(); ++i) {
    std::uint32_t p = pixels[i];
    int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Light skin after the JPEG round trip: no picture of the window's skin comes close.
    if (r > 0xE8 && g > 0xB8 && g < 0xE4 && b > 0x88 && b < 0xC0)
      at.push_back(i);
  }
  return at;
}

class Xvfb {
public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0)
      return;
    ProcessSpec spec;
    spec.program = "/usr/bin/Xvfb";
    spec.args = {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    m_process = std::make_unique<ChildProcess>(spec);
    close(fds[1]);
    char number[16] = {};
    ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (got > 0)
      m_display = ":" + std::to_string(std::atoi(number));
  }
  const std::string& Display() const { return m_display; }

private:
  std::unique_ptr<ChildProcess> m_process;
  std::string m_display;
};

// lumora in a private home on its own X display, against lumora-sim playing `scenario`.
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
    spec.env = {{"DISPLAY", m_x.Display()}, {"QT_QPA_PLATFORM", "xcb"}, {"LUMORA_DEPLOY", deploy.string()}};
    m_lumora = std::make_unique<ChildProcess>(spec);
  }
  ~ClassroomRun() {
    m_lumora->Signal(SIGTERM);
    m_lumora->WaitExit(std::chrono::seconds(10));
  }
  std::string Log() const { return ReadFile(m_home.DataHome() / "LumoraStu" / "LumoraStu.log"); }
  std::string HttpBase() const { return m_sim.HttpBase(); }
  std::vector<size_t> Face() const {
    int width = 0;
    return FacePixels(Grab(m_x.Display(), width));
  }
  std::vector<std::uint32_t> Screen() const {
    int width = 0;
    return Grab(m_x.Display(), width);
  }

private:
  Xvfb m_x;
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
  ASSERT_TRUE(WaitUntil([&] { return (first = run.Face()).size() > 500; })) << run.Log();
  std::vector<std::uint32_t> before = run.Screen();
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<std::uint32_t> now = run.Screen();
    size_t changed = 0;
    for (size_t i : first)
      changed += i < now.size() && now[i] != before[i];
    // The sweeping bar crosses the face within a few seconds.
    return changed > 50;
  }));

  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("class music on: " + run.HttpBase()) != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("class music off (was playing)") != std::string::npos; }))
      << run.Log();
  // The camera goes off: the video window goes away.
  EXPECT_TRUE(WaitUntil([&] { return run.Log().find("teacher video stopped") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return run.Face().size() < 50; }));
}

TEST(ClassroomMediaTest, AStalledStreamGivesWayToTheTeachersPicture) {
  ClassroomRun run("test-video-stall.json");
  ASSERT_TRUE(WaitUntil([&] { return run.Face().size() > 500; })) << run.Log();
  // The camera stays on but no frame comes any more: no frozen picture is left.
  EXPECT_TRUE(WaitUntil([&] { return run.Face().size() < 50; })) << run.Log();
  EXPECT_NE(run.Log().find("teacher video hidden"), std::string::npos);
}

}  // namespace
