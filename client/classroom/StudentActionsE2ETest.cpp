// The student's actions end to end: the real classroom window over the real engine against
// lumora-sim, driven through the toolkit's input path; the simulator's record file shows
// what reached the room.
#include "AppPaths.h"
#include "AudioDevices.h"
#include "AulixApi.h"
#include "CButtonUI.h"
#include "CData.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSettings.h"
#include "CSimProcess.h"
#include "CTestDeviceDlg.h"
#include "ChildProcess.h"
#include "ClassStudentDlg.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

using namespace testsupport;

namespace {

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

bool HasAction(const std::filesystem::path& record, const std::function<bool(const nlohmann::json&)>& match) {
  for (const auto& action : Recorded(record))
    if (match(action))
      return true;
  return false;
}

bool IsType(const nlohmann::json& action, const char* type) { return action.value("type", "") == type; }

TEST(StudentActionsE2ETest, ChatPraiseHandAndVoiceReachTheRoom) {
  ASSERT_EQ(EnsurePulseServer(), "");
  RunProcess({"/usr/bin/pactl",
              {"load-module", "module-sine-source", "source_name=lumora_e2e_sine", "frequency=440"},
              {},
              {}});

  TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  std::filesystem::path record = home.Root() / "record.jsonl";
  CSimProcess sim("test-student.json", record);
  std::string http = sim.HttpBase();
  WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + http +
                                            "/set/set.xml\nChat=127.0.0.1:" + std::to_string(sim.RoomPort()) +
                                            "/chatserver\nMusic=" + http + "\nChatPicture=" + http +
                                            "/chat/\nVoiceUpload=" + http + "/upload\nAccount=" + http + "\n");
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);

  // The voice upload goes to the environment the settings name: the simulator's.
  CSettings::SetInt(SettingKey::LoginType, 0);
  // Voice messages take the sine source.
  std::vector<CaptureDevice> microphones = ListMicrophones();
  for (size_t i = 0; i < microphones.size(); ++i)
    if (microphones[i].id == "lumora_e2e_sine")
      CSettings::SetInt(SettingKey::Mp3Mic, static_cast<int>(i));

  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
  ClassStudentDlg window;
  ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  window.ShowWindow(true);
  CClassControls& c = window.Controls();
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.btnSendMp3->IsVisible() && c.btnPraise->IsEnabled(); }))
      << "the class, its teacher and voice mode arrive";

  // Text input, a line, and praise.
  ASSERT_TRUE(uitest::Click(c.btnSwitchMp3));
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.sendMsgEdt->IsVisible(); }));
  uitest::Click(c.sendMsgEdt);
  uitest::TypeText(window, L"老师好");
  ASSERT_TRUE(uitest::Click(c.btnSendChat));
  ASSERT_TRUE(uitest::Click(c.btnPraise));

  // The hand goes up through the device test.
  ASSERT_TRUE(uitest::Click(c.btnPubAVDev));
  CTestDeviceDlg* test = window.Commands().OpenedDeviceTest();
  ASSERT_NE(test, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return test->IsVisible(); }));
  ASSERT_TRUE(uitest::Click(test->FindControl(L"btnReturn")));
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.State().handUpCountdown > 0; }));

  // Back to voice input: hold the button for over a second.
  ASSERT_TRUE(uitest::Click(c.btnSwitchMp3));
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.btnSendMp3->IsVisible(); }));
  POINT centre = uitest::CenterOf(c.btnSendMp3);
  uitest::MouseMove(window, centre);
  uitest::MouseDown(window, centre);
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.Voice().IsRecording(); }));
  DWORD pressed = GetTickCount();
  uitest::PumpUntil([&] { return GetTickCount() - pressed >= 1300; });
  uitest::MouseUp(window, centre);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !window.Voice().IsRecording(); }));

  ASSERT_TRUE(uitest::PumpUntil(
      [&] {
        return HasAction(record, [](const auto& a) {
          return IsType(a, "chat") && a.value("text", "").find("<mp3 duration=\"") != std::string::npos;
        });
      },
      30000))
      << "the uploaded clip is sent as a chat message; the room heard:\n"
      << ReadFile(record);
  EXPECT_TRUE(HasAction(record, [](const auto& a) {
    return IsType(a, "chat") && a.value("text", "").find("老师好") != std::string::npos;
  }));
  EXPECT_TRUE(HasAction(record, [](const auto& a) { return IsType(a, "praise") && a.value("teacher", "") == "9001"; }));
  EXPECT_TRUE(HasAction(record, [](const auto& a) { return IsType(a, "hand") && a.value("up", false); }));
  EXPECT_TRUE(HasAction(record, [](const auto& a) { return IsType(a, "voiceUpload") && a.value("bytes", 0) > 1000; }));

  window.DestroyWindow();
  CData::Instance().Logout();
  ReleaseLib();
}

}  // namespace
