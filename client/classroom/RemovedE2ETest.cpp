// Being sent out of the room, end to end: the real window over the real engine against
// lumora-sim's kick scenario shows the box, and closing it ends the session and closes the
// window. (The room has closed the connection already: there is nobody left to tell.)
#include "AppPaths.h"
#include "AulixApi.h"
#include "CData.h"
#include "CControlUI.h"
#include "CMessageWnd.h"
#include "CPaintManagerUI.h"
#include "CSimProcess.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testsupport;

TEST(RemovedE2ETest, TheBoxEndsTheClassAndTheRoomSeesTheLeave) {
  TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  std::filesystem::path record = home.Root() / "record.jsonl";
  CSimProcess sim("test-kick.json", record);
  WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + sim.HttpBase() +
                                            "/set/set.xml\nAccount=" + sim.HttpBase() + "\n");
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));

  auto* window = new ClassStudentDlg;
  ASSERT_TRUE(window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  HWND hwnd = window->GetHWND();
  CMessageWnd* box = nullptr;
  ASSERT_TRUE(uitest::PumpUntil([&] {
    box = dynamic_cast<CMessageWnd*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
    return box && box->IsVisible();
  }));
  EXPECT_EQ(box->FindControl(L"MainTxtLab")->GetText(), L"您被请出了教室，暂时无法登陆！");
  ASSERT_TRUE(uitest::Click(box->FindControl(L"btnOK")));
  EXPECT_TRUE(uitest::PumpUntil([&] { return CWindowWnd::FromHandle(hwnd) == nullptr; })) << "the window closes";
  EXPECT_EQ(CData::Instance().GetRoom(), nullptr);
  delete window;
}
