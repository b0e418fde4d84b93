// The teacher draws on a page of 2,000 shapes, 20 changes a second, while the student
// types: the real classroom window over the real engine against lumora-sim. Every line
// typed reaches the room while the stroke keeps growing on the board. (How fast it gets
// there is measured by classroom_demo's BM_ChatWhileTeacherDraws.)
#include "AppPaths.h"
#include "AulixApi.h"
#include "CButtonUI.h"
#include "CData.h"
#include "CDraw.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSimProcess.h"
#include "CWhiteBoardUI.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testsupport;

namespace {

size_t StrokePoints(CWhiteBoardUI* board) {
  for (int i = 0; i < board->GetCount(); ++i)
    if (board->GetItemAt(i)->GetUserData() == L"stroke")
      if (auto* draw = dynamic_cast<CDraw*>(board->GetItemAt(i)))
        return draw->Record().points.size();
  return 0;
}

TEST(LiveDrawingE2ETest, TypedChatReachesTheRoomWhileTheTeacherDrawsOnAFullPage) {
  TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  std::filesystem::path record = home.Root() / "record.jsonl";
  CSimProcess sim("test-live-drawing.json", record);
  std::string http = sim.HttpBase();
  WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + http +
                                            "/set/set.xml\nChat=127.0.0.1:" + std::to_string(sim.RoomPort()) +
                                            "/chatserver\nMusic=" + http + "\nChatPicture=" + http +
                                            "/chat/\nVoiceUpload=" + http + "/upload\nAccount=" + http + "\n");
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));

  ClassStudentDlg window;
  ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  window.ShowWindow(true);
  CClassControls& c = window.Controls();
  CWhiteBoardUI* board = c.whiteBoardUI;
  ASSERT_TRUE(uitest::PumpUntil(
      [&] { return board->GetShapeCount() == 2001 && StrokePoints(board) > 2 && c.sendMsgEdt->IsVisible(); }, 60000))
      << "the page with its 2,000 shapes, the teacher's stroke and the chat input arrive";

  // The class allows a line every few seconds; its clock moves on by that much per line.
  window.Commands().now = [seconds = std::int64_t{0}]() mutable { return seconds += 1000; };
  size_t pointsBefore = StrokePoints(board);
  for (int line = 1; line <= 5; ++line) {
    std::string text = "line " + std::to_string(line) + " while the teacher draws";
    ASSERT_TRUE(uitest::Click(c.sendMsgEdt));
    uitest::TypeText(window, Utf8ToWide(text));
    ASSERT_TRUE(uitest::Click(c.btnSendChat));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ReadFile(record).find(text) != std::string::npos; }, 10000))
        << text << " never reached the room:\n"
        << ReadFile(record);
  }
  EXPECT_TRUE(uitest::PumpUntil([&] { return StrokePoints(board) > pointsBefore + 10; }, 10000))
      << "the stroke stopped growing at " << StrokePoints(board) << " points";
  EXPECT_EQ(board->GetShapeCount(), 2001);

  window.DestroyWindow();
  CData::Instance().Logout();
  ReleaseLib();
}

}  // namespace
