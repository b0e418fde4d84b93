// Voice messages in the classroom window: press btnSendMp3 to record, release to upload.
#include "CButtonUI.h"
#include "CLabelUI.h"
#include "ClassWindowFixture.h"
#include "UITestDriver.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Drives the real button with mouse events while microphone, upload and clock are replaced by
// members of the fixture, so that a hold of any length takes no real time and nothing is uploaded.
// Tests change m_tick between Press and Release to set the held time.
class VoiceMessageTest : public ClassWindowTest {
public:
  void SetUp() override {
    ClassWindowTest::SetUp();
    MsgPayload voiceOn;
    voiceOn.i0 = 1;
    Event(41, voiceOn);
    uitest::PumpPending();
    CVoiceMessage& voice = W().Voice();
    // The hooks read the members at each call, so a test can still change them after SetUp.
    voice.microphone = [this] { return m_microphone; };
    voice.upload = [this](const std::string& path, int seconds) { m_uploads.emplace_back(path, seconds); };
    voice.ticks = [this] { return m_tick; };
    // Drops what the setup made the room log, so that tests can count and index their own calls
    // from 0.
    Room().calls.clear();
  }

  void Press() {
    uitest::MouseMove(W(), uitest::CenterOf(C().btnSendMp3));
    uitest::MouseDown(W(), uitest::CenterOf(C().btnSendMp3));
    uitest::PumpPending();
  }
  // Pumping also delivers the engine's completion message, so an upload that is due has been noted
  // in m_uploads when this returns.
  void Release() {
    uitest::MouseUp(W(), uitest::CenterOf(C().btnSendMp3));
    uitest::PumpPending();
  }

  std::string m_microphone = "lumora_sine";
  std::vector<std::pair<std::string, int>> m_uploads;
  DWORD m_tick = 5000;
};

TEST_F(VoiceMessageTest, ASecondOrMoreIsUploaded) {
  Press();
  ASSERT_TRUE(W().Voice().IsRecording());
  EXPECT_EQ(C().btnSendMp3->GetText(), L"录音中...");
  // 2400 ms held: the whole seconds are 2, which is the length expected below.
  m_tick += 2400;
  Release();
  ASSERT_EQ(Room().calls.size(), 2u);
  // rfind with position 0 is a "starts with" test; the path after the prefix contains the time and
  // cannot be compared as a whole.
  EXPECT_EQ(Room().calls[0].rfind("record lumora_sine ", 0), 0u) << Room().calls[0];
  EXPECT_EQ(Room().calls[1], "stop recording");
  ASSERT_EQ(m_uploads.size(), 1u);
  EXPECT_EQ(m_uploads[0].second, 2);
  EXPECT_NE(m_uploads[0].first.find("/Temp/"), std::string::npos);
  EXPECT_EQ(m_uploads[0].first.substr(m_uploads[0].first.size() - 4), ".mp3");
  // An accepted recording starts the pause, during which the button stays disabled.
  EXPECT_FALSE(C().btnSendMp3->IsEnabled());
  EXPECT_EQ(C().btnSendMp3->GetText(), L"按住说话");
}

TEST_F(VoiceMessageTest, ShortPressUploadsNothing) {
  Press();
  // 900 / 1000 is 0 seconds, so StopRecording ends early: no length is kept for OnRecorded and the
  // button is not disabled.
  m_tick += 900;
  Release();
  EXPECT_TRUE(m_uploads.empty());
  EXPECT_EQ(Notice(), L"录音时间太短!");
  EXPECT_TRUE(C().btnSendMp3->IsEnabled());
}

TEST_F(VoiceMessageTest, HeldTooLongEndsAtSixtySeconds) {
  Press();
  // One millisecond over the limit of 59999, and exactly 60 whole seconds.
  m_tick += 60000;
  W().Voice().CheckLength();  // the class timer's check
  uitest::PumpPending();
  ASSERT_EQ(m_uploads.size(), 1u);
  EXPECT_EQ(m_uploads[0].second, 60);
  // The late release finds the button disabled and no recording running, so it must not add a
  // second upload.
  m_tick += 10000;
  Release();
  EXPECT_EQ(m_uploads.size(), 1u);
}

// Each case breaks one condition of StartRecording and expects that condition's own notice, with
// no recording and no upload.
TEST_F(VoiceMessageTest, RefusalsStartNoRecording) {
  struct Case {
    const char* name;
    std::function<void(VoiceMessageTest&)> arrange;
    std::wstring notice;
  };
  const Case cases[] = {
      {"banned",
       [](VoiceMessageTest& t) {
         MemberRecord banned = Self();
         banned.chatBanned = true;
         t.Join(banned);
       },
       L"您已经被禁言!"},
      {"no microphone", [](VoiceMessageTest& t) { t.m_microphone.clear(); }, L"未检测到麦克风！"},
      {"engine refuses", [](VoiceMessageTest& t) { t.Room().recordResult = 2; }, L"录音失败(2)，请确保麦克风有效！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what an earlier case changed: joining as the plain member lifts the ban, and the
    // microphone and the engine's result go back to values that would allow recording.
    Join(Self());
    m_microphone = "lumora_sine";
    Room().recordResult = 0;
    c.arrange(*this);
    Press();
    Release();
    EXPECT_FALSE(W().Voice().IsRecording());
    EXPECT_EQ(Notice(), c.notice);
    EXPECT_TRUE(m_uploads.empty());
    // Closed so that the next case reads its own notice and not this one.
    CloseNotices();
  }
  Room().recordResult = 0;
}

TEST_F(VoiceMessageTest, WithoutASoundServerAtAllThePressSaysThereIsNoMicrophone) {
  // The window's own microphone lookup, against a sound server address that leads nowhere.
  const char* before = std::getenv("PULSE_SERVER");
  // Copied because the pointer from getenv need not stay valid once setenv changes the variable.
  std::string kept = before ? before : "";
  setenv("PULSE_SERVER", ("unix:" + (fs::temp_directory_path() / "lumora-no-pulse" / "native").string()).c_str(), 1);
  // Replaces the fixture's hook, which would report a microphone in any case.
  W().Voice().microphone = [this] { return W().Commands().VoiceMicrophone(); };
  Press();
  Release();
  // Put back before the checks, and unset again if it was unset, so that later tests in the
  // process see the environment they would have had.
  if (before)
    setenv("PULSE_SERVER", kept.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  EXPECT_FALSE(W().Voice().IsRecording());
  // An empty microphone name ends the attempt before the room is called.
  EXPECT_TRUE(Room().calls.empty()) << "the engine was asked to record";
  EXPECT_EQ(Notice(), L"未检测到麦克风！");
  EXPECT_EQ(C().btnSendMp3->GetText(), L"按住说话");
}

TEST_F(VoiceMessageTest, TheNetworkLineTipFollowsTheMouse) {
  ASSERT_FALSE(C().switchTip->IsOwnVisible());
  uitest::MouseMove(W(), uitest::CenterOf(C().btnNetworkSwitch));
  uitest::PumpPending();
  EXPECT_TRUE(C().switchTip->IsOwnVisible());
  // The tip is placed 2 below the button's bottom edge, so its top must lie under the button's
  // top.
  EXPECT_GT(C().switchTip->GetPos().top, C().btnNetworkSwitch->GetPos().top);
  uitest::MouseMove(W(), uitest::CenterOf(C().btnSendMp3));
  uitest::PumpPending();
  EXPECT_FALSE(C().switchTip->IsOwnVisible());
}

}  // namespace
