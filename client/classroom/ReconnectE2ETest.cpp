// A broken connection in the middle of the class, end to end: the engine reconnects to
// lumora-sim, the window shows the reconnect animation, and the class goes on with the same
// members, none of them twice.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CData.h"
#include "CLabelUI.h"
#include "CPaintManagerUI.h"
#include "CSimProcess.h"
#include "CWaitLoading.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testsupport;

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

}  // namespace

TEST(ReconnectE2ETest, TheClassGoesOnWithoutDuplicateMembers) {
  TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  std::filesystem::path record = home.Root() / "record.jsonl";
  CSimProcess sim("test-reconnect.json", record);
  // The file takes its addresses from the simulator, so the simulator has to be started first.
  WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + sim.HttpBase() +
                                            "/set/set.xml\nAccount=" + sim.HttpBase() + "\n");
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));

  ClassStudentDlg window;
  ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  window.ShowWindow(true);
  // One login is the first entry, the second the return after the break. The count must be exactly
  // 2 when polled: a third login would let the wait run out.
  ASSERT_TRUE(uitest::PumpUntil([&] { return Count(ReadFile(record), "\"login\"") == 2; }))
      << "dropped and back: " << ReadFile(record);
  EXPECT_NE(ReadFile(record).find("\"disconnected\""), std::string::npos);
  // The login is recorded before the window has necessarily caught up, so the label is waited for.
  // The checks after it then read a settled state without waiting.
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.Controls().labOnlineNum->GetText() == L"3"; }))
      << "the class goes on after the reconnection";
  EXPECT_EQ(window.Controls().lblTeacherStateTxt->GetText(), L"在线");
  // The label and the member data are checked separately; a member entered again as an extra entry
  // would make this 4 or more.
  EXPECT_EQ(CData::Instance().GetMembers().size(), 3u);
  EXPECT_FALSE(window.Loading().IsVisible());

  // Taken down in reverse order of setup: window, session, engine library.
  window.DestroyWindow();
  CData::Instance().Logout();
  ReleaseLib();
}
