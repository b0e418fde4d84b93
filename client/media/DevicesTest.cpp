// The capture device lists and the playback volume against a real PulseAudio server (a
// private one with a null sink when none runs) and a device folder without cameras.
#include "AudioDevices.h"
#include "ChildProcess.h"
#include "PulseServer.h"
#include "SpeakerVolume.h"
#include "TempDataDir.h"
#include "VideoDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Returns what pactl printed to standard output. A failed command is not reported here, so callers
// notice it only through the checks that follow.
std::string Pactl(const std::vector<std::string>& args) {
  ProcessResult result = RunProcess({"/usr/bin/pactl", args, {}, {}});
  return result.out;
}

// Works on the real default sink, so the volume found at the start is put back afterwards. It
// stays -1 when it could not be read, and then nothing is restored. Unmuting happens in either
// case, since a test may stop between muting and unmuting.
class PulseDevicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string failure = EnsurePulseServer();
    ASSERT_EQ(failure, "") << failure;
    m_volume = SpeakerVolume(kReadVolume);
  }
  void TearDown() override {
    if (m_volume >= 0)
      SpeakerVolume(m_volume);
    SpeakerVolume(kUnmute);
  }

  int m_volume = -1;
};

TEST_F(PulseDevicesTest, MicrophonesAreTheSourcesThatAreNotMonitors) {
  // Adds a source with a known name and description, so the test has one microphone to find on a
  // machine without any.
  Pactl({"load-module", "module-sine-source", "source_name=lumora_test_sine",
         "source_properties=device.description=测试麦克风"});
  std::vector<CaptureDevice> microphones = ListMicrophones();
  bool sine = false;
  for (const CaptureDevice& microphone : microphones) {
    EXPECT_EQ(microphone.id.find(".monitor"), std::string::npos) << microphone.id;
    if (microphone.id == "lumora_test_sine") {
      sine = true;
      EXPECT_EQ(microphone.name, "测试麦克风");
    }
  }
  EXPECT_TRUE(sine);
  // Strictly ascending ids also rule out a device listed twice.
  for (size_t i = 1; i < microphones.size(); ++i)
    EXPECT_LT(microphones[i - 1].id, microphones[i].id) << "a stable order";
}

// Each change is read back, and some are checked with pactl as well, so an error shared by reading
// and writing would not go unseen.
TEST_F(PulseDevicesTest, SpeakerVolumeReadsSetsAndMutesTheDefaultSink) {
  Pactl({"set-sink-volume", "@DEFAULT_SINK@", "40%"});
  EXPECT_EQ(SpeakerVolume(kReadVolume), 40);
  // A setting call returns its argument even when it is out of range, so only the next read shows
  // whether the volume moved.
  EXPECT_EQ(SpeakerVolume(150), 150);
  EXPECT_EQ(SpeakerVolume(-4), -4);
  EXPECT_EQ(SpeakerVolume(kReadVolume), 40) << "values out of range change nothing";

  EXPECT_EQ(SpeakerVolume(73), 73);
  EXPECT_EQ(SpeakerVolume(kReadVolume), 73);
  EXPECT_NE(Pactl({"get-sink-volume", "@DEFAULT_SINK@"}).find("73%"), std::string::npos);
  EXPECT_EQ(SpeakerVolume(0), 0);
  EXPECT_EQ(SpeakerVolume(kReadVolume), 0);

  EXPECT_EQ(SpeakerVolume(kMute), kMute);
  EXPECT_NE(Pactl({"get-sink-mute", "@DEFAULT_SINK@"}).find("yes"), std::string::npos);
  EXPECT_EQ(SpeakerVolume(kUnmute), kUnmute);
  EXPECT_NE(Pactl({"get-sink-mute", "@DEFAULT_SINK@"}).find("no"), std::string::npos);
}

// Points the client at a socket that does not exist. Setting 50 still returns 50, so the failure
// shows only in the step name.
TEST(NoSoundServerTest, NamesTheFailedStepAndListsNoMicrophone) {
  TempDataDir home;
  const char* saved = std::getenv("PULSE_SERVER");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string previous = saved ? saved : "";
  setenv("PULSE_SERVER", ("unix:" + (home.Root() / "no-such-socket").string()).c_str(), 1);
  std::string step;
  EXPECT_EQ(SpeakerVolume(kReadVolume, &step), -1);
  EXPECT_EQ(step, "pa_context_connect");
  step.clear();
  EXPECT_EQ(SpeakerVolume(50, &step), 50);
  EXPECT_EQ(step, "pa_context_connect");
  EXPECT_TRUE(ListMicrophones().empty());
  if (saved)
    setenv("PULSE_SERVER", previous.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

// The kernel completes the connection from the backlog although accept is never called, so the
// client connects and then waits for a reply that does not come. Only a deadline can end that
// wait.
TEST(NoSoundServerTest, ASilentServerFailsInsteadOfHanging) {
  TempDataDir home;
  std::string path = (home.Root() / "silent").string();
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // accepts (in the backlog) and never says a word
  const char* saved = std::getenv("PULSE_SERVER");
  std::string previous = saved ? saved : "";
  setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
  std::string step;
  EXPECT_EQ(SpeakerVolume(kReadVolume, &step), -1);
  EXPECT_EQ(step, "pa_context_connect");
  close(listener);
  if (saved)
    setenv("PULSE_SERVER", previous.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

// A missing folder gives the same empty list as a folder without usable devices.
TEST(CameraListTest, AMachineWithoutCamerasListsNone) {
  TempDataDir home;
  std::filesystem::create_directories(home.Root() / "dev");
  // Not devices at all: plain files named like capture nodes answer no capability query.
  WriteFile(home.Root() / "dev" / "video0", "");
  WriteFile(home.Root() / "dev" / "videox", "");
  EXPECT_TRUE(ListCameras((home.Root() / "dev").string()).empty());
  EXPECT_TRUE(ListCameras((home.Root() / "missing").string()).empty());
}

}  // namespace
