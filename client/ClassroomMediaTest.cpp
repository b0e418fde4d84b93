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

TEST(ClassroomMediaTest, TeacherVideoShowsAndMovesAndClassMusicFollowsTheRoom) {
  ASSERT_TRUE(EnsurePulseServer().empty());
  Xvfb x;
  ASSERT_FALSE(x.Display().empty());
  TempDataDir home;
  PrivateProgramFolder program;
  CSimProcess sim("test-media.json", home.Root() / "actions.jsonl");
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + sim.HttpBase() + "/set/set.xml\nMusic=" +
                        sim.HttpBase() + "\nChatPicture=" + sim.HttpBase() +
                        "/liveclass/teacher/assets/images/chat/\nAccount=" + sim.HttpBase() + "\n");
  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
  spec.env = {{"DISPLAY", x.Display()}, {"QT_QPA_PLATFORM", "xcb"}, {"LUMORA_DEPLOY", deploy.string()}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";

  // Frames on the screen: the face is there, and the picture moves between two looks.
  int width = 0;
  std::vector<size_t> first;
  ASSERT_TRUE(WaitUntil([&] {
    first = FacePixels(Grab(x.Display(), width));
    return first.size() > 500;
  }))
      << ReadFile(log);
  std::vector<std::uint32_t> before = Grab(x.Display(), width);
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<std::uint32_t> now = Grab(x.Display(), width);
    size_t changed = 0;
    for (size_t i : first)
      changed += i < now.size() && now[i] != before[i];
    // The sweeping bar crosses the face within a few seconds.
    return changed > 50;
  }));

  EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).find("class music on: " + sim.HttpBase()) != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).find("class music off (was playing)") != std::string::npos; }))
      << ReadFile(log);
  // The camera goes off: the video window goes away.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).find("teacher video stopped") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return FacePixels(Grab(x.Display(), width)).size() < 50; }));
  lumora.Signal(SIGTERM);
  lumora.WaitExit(std::chrono::seconds(10));
}

}  // namespace
