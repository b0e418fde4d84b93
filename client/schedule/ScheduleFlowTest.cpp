// The account side end to end against lumora-sim: the login window driven through the
// toolkit's input path logs in, the class list shows the month's classes, entering the
// live one hands its launch string to the session and the classroom window joins the room.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CButtonUI.h"
#include "CClassListDlg.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "CLoginDlg.h"
#include "CPaintManagerUI.h"
#include "CSettings.h"
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PeloraApi.h"
#include "PrivateProgramFolder.h"
#include "CUserData.h"
#include "CalendarUI.h"
#include "ClassListCtrl.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "WaitUntil.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

void EngineLog(int level, const char* tag, const char* text) { TheLog().Write(level, tag, "%s", text); }

class ScheduleFlowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_home = new TempDataDir;
    s_sim = new CSimProcess("demo.json", s_home->Root() / "actions.jsonl");
    // Environment 0 of a private deployment: the simulator on its free ports.
    std::string http = s_sim->HttpBase();
    std::string room = "127.0.0.1:" + std::to_string(s_sim->RoomPort());
    WriteFile(s_home->Root() / "deploy.ini",
              "[Env0]\nRoom=" + s_sim->RoomAddresses() + "\nClassCtrl=" + http + "/set/set.xml\nChat=" + room +
                  "/chatserver\nMusic=" + http + "\nChatPicture=" + http + "/chat/\nVoiceUpload=" + http +
                  "/upload\nAccount=" + http + "\n");
    setenv("LUMORA_DEPLOY", (s_home->Root() / "deploy.ini").c_str(), 1);
    // The update check asks the simulator and finds the installation current.
    WriteFile(s_home->DataHome() / "Lumora" / "config.ini", "[Lumora]\nUpdateSvr=" + http + "\n");
    WriteFile(s_home->DataHome() / "Lumora" / "ver", R"({"version": "1.0.0", "files": []})");
    // The login path takes its environment from the settings.
    WriteFile(s_home->DataHome() / "LumoraStu" / "config.ini", "[LumoraStu]\nLoginType=0\n");
    CPaintManagerUI::SetResourcePath(Utf8Path(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
    InitLibrary(GetDataFolder().c_str(), EngineLog, CData::ParseWebParames);
  }

  static void TearDownTestSuite() {
    delete s_sim;
    s_sim = nullptr;
    delete s_home;
    s_home = nullptr;
  }

  static std::wstring Utf8Path(const std::string& path) { return std::wstring(path.begin(), path.end()); }

  std::string Actions() const { return ReadFile(s_home->Root() / "actions.jsonl"); }

  static TempDataDir* s_home;
  static CSimProcess* s_sim;
};

TempDataDir* ScheduleFlowTest::s_home = nullptr;
CSimProcess* ScheduleFlowTest::s_sim = nullptr;

void TypeInto(CEditUI* edit, const std::wstring& text) {
  ASSERT_TRUE(uitest::Click(edit));
  uitest::TypeText(*uitest::WindowOf(edit), text);
}

TEST_F(ScheduleFlowTest, LoginListsTheMonthAndEntersTheLiveClass) {
  CPaintManagerUI::EnsureApplication();
  ClassStudentDlg window;
  ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 800, 600));
  window.ShowLoginWindow();
  CLoginDlg* login = window.Schedule().Login();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return login->IsVisible(); }));
  auto* account = dynamic_cast<CEditUI*>(login->FindControl(L"accountedit"));
  auto* password = dynamic_cast<CEditUI*>(login->FindControl(L"pwdedit"));
  auto* button = dynamic_cast<CButtonUI*>(login->FindControl(L"loginBtn"));
  auto* tip = dynamic_cast<CLabelUI*>(login->FindControl(L"MsgTipLab"));
  ASSERT_TRUE(account && password && button && tip);

  // A wrong password: the reason in the tip, the button usable again.
  TypeInto(account, L"student");
  TypeInto(password, L"wrong");
  ASSERT_TRUE(uitest::Click(button));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !tip->GetText().empty() && button->IsEnabled(); }));
  EXPECT_EQ(tip->GetText(), L"用户名或密码错误");
  uitest::SaveWindowPng(*login, (s_home->Root() / "login-failed.png").string());

  password->SetText(L"");
  TypeInto(password, L"lumora-demo");
  ASSERT_TRUE(uitest::Click(button));
  CClassListDlg* list = window.Schedule().ClassList();
  ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsVisible() && list->List()->GetCount() > 0; }));
  EXPECT_FALSE(login->IsVisible());
  EXPECT_EQ(CUserData::Instance().GetUserName(), "小明");
  // The settings keep the account and only the protected form of the password.
  std::string config = ReadFile(s_home->DataHome() / "LumoraStu" / "config.ini");
  EXPECT_NE(config.find("UserName=student"), std::string::npos);
  EXPECT_EQ(config.find("lumora-demo"), std::string::npos);
  EXPECT_EQ(ReadFile(GetDataFolder() + "/LumoraStu.log").find("lumora-demo"), std::string::npos);

  // Today's list holds the class that is live now.
  ClassListCtrl* items = list->List();
  int live = -1;
  for (int k = 0; k < items->GetCount(); ++k)
    if (items->StateLabel(k)->GetText().find(L"直播中") != std::wstring::npos)
      live = k;
  ASSERT_GE(live, 0);
  uitest::SaveWindowPng(*list, (s_home->Root() / "class-list.png").string());
  const char* keep = std::getenv("LUMORA_SCHEDULE_PNG_DIR");
  if (keep) {
    uitest::SaveWindowPng(*list, std::string(keep) + "/class-list.png");
    uitest::SaveWindowPng(*login, std::string(keep) + "/login.png");
  }

  ASSERT_TRUE(uitest::Click(items->EnterButton(live)));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Actions().find("\"type\":\"login\"") != std::string::npos; }))
      << Actions();
  EXPECT_NE(Actions().find("enterClass"), std::string::npos);
  EXPECT_NE(CData::Instance().GetRoom(), nullptr);
  EXPECT_TRUE(uitest::PumpUntil([&] { return window.IsVisible() && !list->IsVisible(); }));

  // The tray's account switch leaves the class and returns to the login window.
  PostMessage(window.GetHWND(), WM_MENU_COMMAND, 102, 0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return login->IsVisible(); }));
  EXPECT_EQ(CData::Instance().GetRoom(), nullptr);
  EXPECT_FALSE(window.IsVisible());
  EXPECT_FALSE(CUserData::Instance().HasMonth(list->Calendar()->GetMonthKey(0)));
  EXPECT_EQ(account->GetText(), L"student");
  EXPECT_EQ(password->GetText(), L"lumora-demo");

  // The tray's left click restores the minimised login window, not the classroom window.
  login->Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return login->IsMinimized(); }));
  PostMessage(window.GetHWND(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !login->IsMinimized(); }));
  EXPECT_FALSE(window.IsVisible());
}

// About ten seconds after the computer woke up the class list window checks for updates.
TEST_F(ScheduleFlowTest, WakingUpChecksForUpdatesTenSecondsLater) {
  CPaintManagerUI::EnsureApplication();
  CClassListDlg list;
  ASSERT_TRUE(list.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1380, 720));
  PostMessage(list.GetHWND(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  std::string log = GetDataFolder() + "/LumoraStu.log";
  ASSERT_TRUE(uitest::PumpUntil([&] { return list.ResumeCounter() > 0; }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return ReadFile(log).find("update msg: 3") != std::string::npos; }, 30000));
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("System is activated from sleep"), std::string::npos);
  EXPECT_NE(text.find("update msg: 1, 1.0.0"), std::string::npos);
  EXPECT_EQ(list.ResumeCounter(), 0);
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

// The program started with --login (the desktop action, the autostart entry) logs in by
// itself when the settings say so, instead of refusing the missing launch string.
TEST_F(ScheduleFlowTest, TheLoginOptionLogsInAutomatically) {
  CPelora* service = CreateUserlib(GetDataFolder().c_str(), nullptr, 0, s_sim->HttpBase().c_str(), nullptr);
  ASSERT_NE(service, nullptr);
  std::wstring sealed = service->EncodeText(L"lumora-demo", Utf8ToWide(CDeploySettings::Get().PasswordKey()));
  ReleaseUserlib(&service);
  ASSERT_FALSE(sealed.empty());
  CSettings::SetString(SettingKey::UserName, L"student");
  CSettings::SetString(SettingKey::UserPawd, sealed);
  CSettings::SetInt(SettingKey::AutoLogin, 1);
  CSettings::SetInt(SettingKey::SavePawd, 1);
  size_t before = Count(Actions(), "accountLogin");

  PrivateProgramFolder program;
  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"--login"};
  spec.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  ChildProcess lumora(spec);
  EXPECT_TRUE(WaitUntil([&] { return Count(Actions(), "accountLogin") > before; })) << lumora.Stderr();
  EXPECT_FALSE(lumora.WaitExit(std::chrono::milliseconds(0)).has_value());
  CSettings::SetInt(SettingKey::AutoLogin, 0);
}

}  // namespace
