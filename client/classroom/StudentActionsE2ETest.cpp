// The student's actions end to end: the real classroom window over the real engine against
// lumora-sim, driven through the toolkit's input path; the simulator's record file shows
// what reached the room.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CButtonUI.h"
#include "CData.h"
#include "CMediaLib.h"
#include "CMessageWnd.h"
#include "CPlayAnimation.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSimProcess.h"
#include "CTestDeviceDlg.h"
#include "ChatListCtrl.h"
#include "ChildProcess.h"
#include "Mp3Duration.h"
#include "ClassStudentDlg.h"
#include "Mp3Player.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

using namespace testsupport;

namespace {

// Rereads the whole file on each call. The simulator may be in the middle of writing the last
// line; with exceptions off, a half-written line comes back as discarded and is skipped, and a
// later poll reads it complete.
std::vector<nlohmann::json> Recorded(const std::filesystem::path& record) {
  std::vector<nlohmann::json> actions;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    auto action = nlohmann::json::parse(line, nullptr, false);
    if (!action.is_discarded())
      actions.push_back(action);
  }
  return actions;
}

// Looks through everything recorded since the simulator started, so an action from an earlier step
// matches as well. A test that repeats an action needs a match that tells the two apart.
bool HasAction(const std::filesystem::path& record, const std::function<bool(const nlohmann::json&)>& match) {
  for (const auto& action : Recorded(record))
    if (match(action))
      return true;
  return false;
}

// A missing type reads as "" and matches no named type. The action must be a JSON object, since
// value() throws on other kinds.
bool IsType(const nlohmann::json& action, const char* type) { return action.value("type", "") == type; }

// A student in the simulator's class, entered from a launch string of environment 0 with
// no settings file; voice messages take the sine source, the only microphone there is.
class StudentActionsE2ETest : public ::testing::Test {
protected:
  // A fatal failure in here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(EnsurePulseServer(), "");
    RunProcess({"/usr/bin/pactl",
                {"load-module", "module-sine-source", "source_name=lumora_e2e_sine", "frequency=440"},
                {},
                {}});
    std::filesystem::create_directories(m_home.DataHome() / "LumoraStu");
    // Created here and not in a member initialiser because Scenario() is virtual: during
    // construction of this class the call would not reach the override in StageE2ETest.
    m_sim = std::make_unique<CSimProcess>(Scenario(), m_record);
    std::string http = m_sim->HttpBase();
    WriteFile(m_home.Root() / "deploy.ini", "[Env0]\nRoom=" + m_sim->RoomAddresses() + "\nClassCtrl=" + http +
                                                "/set/set.xml\nChat=127.0.0.1:" + std::to_string(m_sim->RoomPort()) +
                                                "/chatserver\nMusic=" + http + "\nChatPicture=" + http +
                                                "/chat/\nVoiceUpload=" + http + "/upload\nAccount=" + http + "\n");
    setenv("LUMORA_DEPLOY", (m_home.Root() / "deploy.ini").c_str(), 1);
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
    InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);

    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
    ASSERT_TRUE(m_window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
    m_window.ShowWindow(true);
    // Tests act as soon as SetUp returns, so both the voice button and the praise button must be
    // usable by then.
    ASSERT_TRUE(uitest::PumpUntil([&] { return C().btnSendMp3->IsVisible() && C().btnPraise->IsEnabled(); }))
        << "the class, its teacher and voice mode arrive";
  }
  void TearDown() override {
    // The simulator is still running during these calls, since m_sim is destroyed only with the
    // fixture. The window goes before the session, and the engine library last.
    m_window.DestroyWindow();
    CData::Instance().Logout();
    ReleaseLib();
  }

  // A derived fixture overrides this to run the same setup against another class.
  virtual std::string Scenario() const { return "test-student.json"; }
  CClassControls& C() { return m_window.Controls(); }

  // Holds btnSendMp3 for `ms` by the clock; returns the time from press to release.
  std::chrono::milliseconds HoldVoiceButton(int ms) {
    POINT centre = uitest::CenterOf(C().btnSendMp3);
    uitest::MouseMove(m_window, centre);
    auto pressed = std::chrono::steady_clock::now();
    uitest::MouseDown(m_window, centre);
    // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(m_window.Voice().IsRecording());
    // Pumps events instead of sleeping, so the window keeps working while the button is down. The
    // loop may overshoot `ms`, which is why the measured time is returned and not the one asked
    // for.
    uitest::PumpUntil([&] { return std::chrono::steady_clock::now() - pressed >= std::chrono::milliseconds(ms); });
    auto released = std::chrono::steady_clock::now();
    uitest::MouseUp(m_window, centre);
    EXPECT_FALSE(m_window.Voice().IsRecording());
    return std::chrono::duration_cast<std::chrono::milliseconds>(released - pressed);
  }

  // Returns at once if the action is already in the record; otherwise polls for up to 30 s.
  bool WaitForAction(const std::function<bool(const nlohmann::json&)>& match) {
    return uitest::PumpUntil([&] { return HasAction(m_record, match); }, 30000);
  }

  // The order of these members matters: m_record is built from m_home. Destruction runs backwards,
  // so the window goes first, then the simulator, and the directory they use last.
  TempDataDir m_home;
  std::filesystem::path m_record = m_home.Root() / "record.jsonl";
  std::unique_ptr<CSimProcess> m_sim;
  ClassStudentDlg m_window;
};

TEST_F(StudentActionsE2ETest, ChatPraiseHandAndVoiceReachTheRoom) {
  CClassControls& c = C();
  // Text input, a line, and praise.
  ASSERT_TRUE(uitest::Click(c.btnSwitchMp3));
  // The fixture starts in voice mode; the text input shows only after the switch.
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.sendMsgEdt->IsVisible(); }));
  uitest::Click(c.sendMsgEdt);
  uitest::TypeText(m_window, L"老师好");
  ASSERT_TRUE(uitest::Click(c.btnSendChat));
  ASSERT_TRUE(uitest::Click(c.btnPraise));

  // The hand goes up through the device test.
  ASSERT_TRUE(uitest::Click(c.btnPubAVDev));
  CTestDeviceDlg* test = m_window.Commands().OpenedDeviceTest();
  ASSERT_NE(test, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return test->IsVisible(); }));
  ASSERT_TRUE(uitest::Click(test->FindControl(L"btnReturn")));
  // The running countdown is the window's side of the raised hand; the record is checked for the
  // room's side below.
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_window.State().handUpCountdown > 0; }));

  // Back to voice input: hold the button for over a second.
  ASSERT_TRUE(uitest::Click(c.btnSwitchMp3));
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.btnSendMp3->IsVisible(); }));
  HoldVoiceButton(1300);

  // The voice message is the last action of the test, so it is the one waited for. The checks
  // below look only once, relying on the earlier actions having been recorded by then.
  ASSERT_TRUE(WaitForAction([](const auto& a) {
    return IsType(a, "chat") && a.value("text", "").find("<mp3 duration=\"") != std::string::npos;
  })) << "the uploaded clip is sent as a chat message; the room heard:\n"
      << ReadFile(m_record);
  EXPECT_TRUE(HasAction(m_record, [](const auto& a) {
    return IsType(a, "chat") && a.value("text", "").find("老师好") != std::string::npos;
  }));
  EXPECT_TRUE(HasAction(m_record, [](const auto& a) { return IsType(a, "praise") && a.value("teacher", "") == "9001"; }));
  // `up` defaults to false, so an entry without it does not pass for a raised hand.
  EXPECT_TRUE(HasAction(m_record, [](const auto& a) { return IsType(a, "hand") && a.value("up", false); }));
  EXPECT_TRUE(HasAction(m_record, [](const auto& a) { return IsType(a, "voiceUpload") && a.value("bytes", 0) > 1000; }));
}

TEST_F(StudentActionsE2ETest, AVoiceMessageIsAsLongAsItWasHeldAndAShortPressIsRefused) {
  // 900 ms falls under the shortest length accepted, while the 1300 ms of the test above and the
  // 1600 ms below pass.
  HoldVoiceButton(900);
  EXPECT_TRUE(uitest::PumpUntil([] { return CWindowWnd::FindWindow(L"CMessageWnd") != nullptr; }));
  auto* box = dynamic_cast<CMessageWnd*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->FindControl(L"MainTxtLab")->GetText(), L"录音时间太短!");
  // Closed before the next press, so that the box is not left open over the second recording.
  box->DestroyWindow();

  auto held = HoldVoiceButton(1600);
  // The label carries whole seconds, rounded down: 1600 ms gives 1, where rounding to nearest
  // would give 2. The closing quote in the search text keeps 10 or 15 from matching.
  ASSERT_TRUE(WaitForAction([](const auto& a) {
    return IsType(a, "chat") && a.value("text", "").find("<mp3 duration=\"1\"") != std::string::npos;
  })) << "the room heard:\n"
      << ReadFile(m_record);

  std::vector<std::string> clips;
  for (const auto& action : Recorded(m_record))
    if (IsType(action, "voiceUpload"))
      clips.push_back(action.value("clip", ""));
  // The accepted clip is uploaded by now, so a second entry could only come from the short press.
  // Being fatal, the check also guards clips[0] below.
  ASSERT_EQ(clips.size(), 1u) << "the short press is not uploaded";
  httplib::Client simulator("127.0.0.1", m_sim->HttpPort());
  auto clip = simulator.Get("/clips/" + clips[0]);
  ASSERT_TRUE(clip && clip->status == 200);
  // Measures the audio itself, since the label has lost the fraction. For a hold of 1600 ms, a
  // clip between 1.4 and 1.8 s passes.
  EXPECT_NEAR(Mp3Duration(clip->body), held.count() / 1000.0, 0.2);
}

// The values are compared decoded: x must arrive with a real space, so a query that was cut off or
// encoded twice does not match. The type and path are tested first because operator[] on a const
// object needs the "query" key to exist.
bool FetchedWithQuery(const nlohmann::json& action, const std::string& path) {
  return IsType(action, "fetch") && action.value("path", "") == path &&
         action["query"].value("v", "") == "3" && action["query"].value("x", "") == "a b";
}

// The teacher's voice message and the class music carry a query string in their addresses.
TEST_F(StudentActionsE2ETest, TheTeachersVoiceInTeacherOnlyAndTheClassMusicPlayFromAddressesWithAQuery) {
  // Nothing is clicked for this: the class music is fetched and started on its own.
  ASSERT_TRUE(WaitForAction([](const auto& a) { return FetchedWithQuery(a, "/music/class.wav"); }))
      << "the room heard:\n"
      << ReadFile(m_record);
  EXPECT_TRUE(uitest::PumpUntil([] { return CData::Instance().GetMediaLib()->IsMusicPlaying(); }));
  CData::Instance().GetMediaLib()->StopMusic();

  ASSERT_TRUE(uitest::Click(C().optTeaMsg));
  // The list must hold an item before the last one is taken by index below.
  ASSERT_TRUE(uitest::PumpUntil([&] { return C().chatTeaMsg->IsVisible() && C().chatTeaMsg->GetCount() > 0; }));
  CButtonUI* bar = nullptr;
  CPlayAnimation* speaker = nullptr;
  // Walks the controls of the newest message. rfind with position 0 is a prefix test, so any image
  // name that begins with Mp3Back marks the bar. The last such button is kept, but the first
  // animation.
  C().chatTeaMsg->GetItemAt(C().chatTeaMsg->GetCount() - 1)->ForEach([&](CControlUI* c) {
    if (auto* button = dynamic_cast<CButtonUI*>(c); button && button->GetBkImage().rfind(L"Mp3Back", 0) == 0)
      bar = button;
    if (!speaker)
      speaker = dynamic_cast<CPlayAnimation*>(c);
  });
  ASSERT_NE(bar, nullptr) << "the teacher's voice message is a voice bar in 只看老师";
  ASSERT_NE(speaker, nullptr);
  ASSERT_TRUE(uitest::Click(bar));
  // The start is waited for first: a speaker that has not begun is not animating either, and the
  // wait for its end would pass at once.
  ASSERT_TRUE(uitest::PumpUntil([&] { return Mp3Player::Instance().IsPlaying(); })) << "the clip plays";
  EXPECT_TRUE(speaker->IsAnimating());
  ASSERT_TRUE(uitest::PumpUntil([&] { return !speaker->IsAnimating(); }));
  // The animation also stops on a failure, so its end alone does not prove that the clip played
  // through.
  EXPECT_FALSE(speaker->HasFailed());
  EXPECT_TRUE(HasAction(m_record, [](const auto& a) { return FetchedWithQuery(a, "/voice/2/hello.wav"); }));
}

// The teacher invites the student on stage at 1 s and ends it at 8 s.
class StageE2ETest : public StudentActionsE2ETest {
protected:
  // SetUp calls this through the base class, so the stage scenario is in place before the window
  // opens.
  std::string Scenario() const override { return "test-stage.json"; }
};

TEST_F(StageE2ETest, TheStudentPutOnStageIsToldAndSeesTheirMicrophoneAndCameraWhileItLasts) {
  // The test answers nothing itself; the acceptance has to come from the client.
  ASSERT_TRUE(WaitForAction([](const auto& a) { return IsType(a, "invitation") && a.value("accepted", false); }))
      << "the invitation is accepted at once; the room heard:\n"
      << ReadFile(m_record);
  CMessageWnd* box = nullptr;
  // The cast gives null both when no box is open and when the handle is not a CMessageWnd, so
  // polling goes on until the real one is there.
  ASSERT_TRUE(uitest::PumpUntil([&] {
    box = dynamic_cast<CMessageWnd*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
    return box != nullptr;
  }));
  EXPECT_EQ(box->FindControl(L"MainTxtLab")->GetText(), L"老师邀请你上台了，你的麦克风和摄像头正向全班开放");
  EXPECT_TRUE(uitest::PumpUntil([&] {
    return C().teacherAudioInteractLayout->IsVisible() &&
           C().lblStageState->GetText() == L"你在台上 · 麦克风开 · 摄像头关";
  })) << "shown: " << WideToUtf8(C().lblStageState->GetText());
  // Means something only because the layout was seen visible above; a layout that never showed
  // would pass this wait too.
  EXPECT_TRUE(uitest::PumpUntil([&] { return !C().teacherAudioInteractLayout->IsVisible(); }))
      << "the stage ends with the teacher's word";
}

}  // namespace
