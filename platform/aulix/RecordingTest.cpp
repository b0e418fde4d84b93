// Voice recording and the microphone test against a real PulseAudio server.
#include "AulixApi.h"
#include "CMessageQueue.h"
#include "ChildProcess.h"
#include "Mp3Duration.h"
#include "ClassEvent.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "WaitUntil.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

namespace {

// A source that always hears a tone, loaded once into the test's server.
std::string SineSource() {
  static const std::string name = [] {
    testsupport::RunProcess({"/usr/bin/pactl", {"load-module", "module-sine-source", "source_name=lumora_sine",
                                                "frequency=440", "rate=22050"}, {}, {}});
    return std::string("lumora_sine");
  }();
  return name;
}

class RecordingTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string failure = testsupport::EnsurePulseServer();
    ASSERT_EQ(failure, "") << failure;
    InitLibrary(m_data.Root().c_str(), nullptr, nullptr);
    // Recording does not need the room: nothing listens on port 1.
    m_room = LoginClass("1001", "n", "5001", "0", "", m_window.Handle(), "127.0.0.1:1/proxy", "");
    ASSERT_NE(m_room, nullptr);
  }
  void TearDown() override {
    LogoutClass(&m_room);
    ReleaseLib();
  }

  // Waits for the engine to say a stopped recording's file is complete.
  bool WaitForRecorded(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (auto message = m_window.Pop(std::chrono::duration_cast<std::chrono::milliseconds>(
               deadline - std::chrono::steady_clock::now()))) {
      if (message->msg == WM_VOICE_RECORDED)
        return true;
    }
    return false;
  }

  testsupport::TempDataDir m_data;
  CMessageQueue m_window;
  CClassRoom* m_room = nullptr;
};

bool IsMp3(const std::string& bytes) {
  if (bytes.rfind("ID3", 0) == 0)
    return true;
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
}

}  // namespace

TEST_F(RecordingTest, RecordsTheSourceIntoAnMp3File) {
  auto path = m_data.Root() / "voice.mp3";
  ASSERT_EQ(m_room->StartVoiceRecord(SineSource(), path.string()), 0);
  EXPECT_EQ(m_room->StartVoiceRecord(SineSource(), (m_data.Root() / "second.mp3").string()), 4) << "one at a time";
  // About a second of 32 kbit/s sound is some 4 kB.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(path) && std::filesystem::file_size(path) > 3000; }));
  m_room->StopVoiceRecord();
  ASSERT_TRUE(WaitForRecorded(std::chrono::seconds(20)));
  std::string bytes = testsupport::ReadFile(path);
  EXPECT_TRUE(IsMp3(bytes));
  m_room->StopVoiceRecord();  // harmless when nothing records
  EXPECT_FALSE(WaitForRecorded(std::chrono::milliseconds(300))) << "only a recording is completed";
  EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
}

// The sine source hands its sound over in bursts of about two seconds, as a loaded sound
// server may: what came after the release is not part of the message.
TEST_F(RecordingTest, TheFileHoldsTheTimeTheRecordingWasHeld) {
  auto path = m_data.Root() / "voice.mp3";
  for (auto held : {std::chrono::milliseconds(1300), std::chrono::milliseconds(2300)}) {
    SCOPED_TRACE(held.count());
    using Seconds = std::chrono::duration<double>;
    auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(m_room->StartVoiceRecord(SineSource(), path.string()), 0);
    auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(pressed + held);  // the student holds the button
    auto releasing = std::chrono::steady_clock::now();
    m_room->StopVoiceRecord();
    auto released = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForRecorded(std::chrono::seconds(20)));
    // A loaded machine may hold the button longer than asked: the file holds what was really held.
    double length = testsupport::Mp3Duration(testsupport::ReadFile(path));
    EXPECT_GE(length, Seconds(releasing - started).count() - 0.15);
    EXPECT_LE(length, Seconds(released - pressed).count() + 0.15);
  }
}

TEST_F(RecordingTest, StoppingWaitsForNoSoundTheSourceOwesStill) {
  auto path = m_data.Root() / "voice.mp3";
  ASSERT_EQ(m_room->StartVoiceRecord(SineSource(), path.string()), 0);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::file_size(path) > 3000; }));
  auto suspend = [](const char* on) {
    testsupport::RunProcess({"/usr/bin/pactl", {"suspend-source", SineSource(), on}, {}, {}});
  };
  suspend("1");
  // Held on past what the source sent ahead: the capture now waits for sound that does not come.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto stopped = std::async(std::launch::async, [&] { m_room->StopVoiceRecord(); });
  bool returned = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  suspend("0");
  EXPECT_TRUE(returned) << "StopVoiceRecord waited for the capture";
  EXPECT_TRUE(WaitForRecorded(std::chrono::seconds(20))) << "the file is complete once the source has sent the rest";
}

TEST_F(RecordingTest, MissingSourceServerOrFolderAreErrorNumbers) {
  auto path = (m_data.Root() / "voice.mp3").string();
  EXPECT_EQ(m_room->StartVoiceRecord("no_such_source", path), 2);
  EXPECT_EQ(m_room->StartVoiceRecord("", path), 2);
  EXPECT_EQ(m_room->StartVoiceRecord(SineSource(), (m_data.Root() / "missing" / "voice.mp3").string()), 3);

  std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
  setenv("PULSE_SERVER", ("unix:" + (m_data.Root() / "no-server").string()).c_str(), 1);
  int noServer = m_room->StartVoiceRecord(SineSource(), path);
  if (server.empty())
    unsetenv("PULSE_SERVER");
  else
    setenv("PULSE_SERVER", server.c_str(), 1);
  EXPECT_EQ(noServer, 1);
}

TEST_F(RecordingTest, MicrophoneTestPostsLiveLevels) {
  CMessageQueue dialog;
  CCamMicTest* test = OpenCamMicTest(SineSource().c_str(), kTestMicrophone, 0, dialog.Handle());
  ASSERT_NE(test, nullptr);
  int loudest = 0;
  for (int k = 0; k < 5; ++k) {
    auto level = dialog.Pop(std::chrono::seconds(10));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->msg, WM_MIC_LEVEL);
    EXPECT_EQ(level->lParam, kMicLevelScale);
    EXPECT_LE(level->wParam, static_cast<WPARAM>(kMicLevelScale));
    loudest = std::max(loudest, static_cast<int>(level->wParam));
  }
  EXPECT_GT(loudest, 5) << "a tone is not silence";
  CloseCamMicTest(&test);
  EXPECT_EQ(test, nullptr);
  dialog.TakeAll();
  EXPECT_FALSE(dialog.Pop(std::chrono::milliseconds(300))) << "no level after the test closed";
}

TEST_F(RecordingTest, DevicesThatCannotBeOpenedGiveNoTest) {
  CMessageQueue dialog;
  EXPECT_EQ(OpenCamMicTest("no_such_source", kTestMicrophone, 0, dialog.Handle()), nullptr);
  EXPECT_EQ(OpenCamMicTest("/dev/lumora-no-camera", kTestCamera, 0, dialog.Handle()), nullptr);
  EXPECT_EQ(OpenCamMicTest("No Such Camera", kTestCamera, 0, dialog.Handle()), nullptr);
  EXPECT_EQ(OpenCamMicTest(SineSource().c_str(), 7, 0, dialog.Handle()), nullptr);
}
