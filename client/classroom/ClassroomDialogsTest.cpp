// The classroom window's dialogs against the simulator: the real engine, the real window on
// Qt's offscreen platform, the student's clicks through the toolkit's input path, and what
// the room recorded.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CData.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CSimProcess.h"
#include "CTextUI.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "WinMessages.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "UrlHelpers.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using testsupport::ReadFile;

namespace {

std::string BinDir() { return std::getenv("LUMORA_BIN_DIR"); }

// Each test has its own data folder, simulator process and window. Members go in reverse order of
// declaration: the window first, then the simulator, and the folder they both use last.
class ClassroomDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_record = m_home.Root() / "actions.jsonl";
    // The simulator must run before the deployment file is written, because the file carries its
    // addresses and ports.
    m_sim = std::make_unique<CSimProcess>("test-dialogs.json", m_record);
    std::ofstream(m_home.Root() / "deploy.ini")
        << "[Env0]\nRoom=" << m_sim->RoomAddresses() << "\nClassCtrl=" << m_sim->HttpBase()
        << "/set/set.xml\nChat=127.0.0.1:" << m_sim->RoomPort() << "/chatserver\nAccount=" << m_sim->HttpBase()
        << "\n";
    // The variable has to be set before the library starts and the launch parameters are parsed,
    // so that the room's address leads to this test's simulator.
    setenv("LUMORA_DEPLOY", (m_home.Root() / "deploy.ini").c_str(), 1);
    InitLibrary(GetDataFolder().c_str(), LogCallback, CData::ParseWebParames);
    CPaintManagerUI::EnsureApplication();
    CPaintManagerUI::SetResourcePath(Utf8ToWide(BinDir() + "/DlgRes/"));
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
    ASSERT_TRUE(m_window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1024, 700));
    m_window.ShowWindow(true);
    // State "1" comes from the room through the message queue. Waiting for it here means that each
    // test starts logged in, with the class running.
    ASSERT_TRUE(uitest::PumpUntil([] { return CData::Instance().GetClassState() == "1"; }));
  }
  // The session leaves the room while the engine is still loaded; the library is released only
  // after that.
  void TearDown() override {
    CData::Instance().Logout();
    ReleaseLib();
  }

  // Gives null both for a missing name and for a control of another type; the recorded failure
  // names the control.
  template <class T>
  T* Control(WindowImplBase& window, const wchar_t* name) {
    auto* control = dynamic_cast<T*>(window.FindControl(name));
    EXPECT_NE(control, nullptr) << WideToUtf8(name);
    return control;
  }
  // Polls the record while messages are pumped, since the click's effect has to travel through the
  // engine to the simulator. The needle is matched as raw text, so the order of the JSON keys
  // matters.
  bool Recorded(const std::string& needle) {
    return uitest::PumpUntil([&] { return ReadFile(m_record).find(needle) != std::string::npos; });
  }
  void Snapshot(CWindowWnd& window, const std::string& name) {
    fs::path path = fs::path(BinDir()).parent_path() / "snapshots" / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(uitest::SaveWindowPng(window, path.string()));
  }

  testsupport::TempDataDir m_home;
  fs::path m_record;
  std::unique_ptr<CSimProcess> m_sim;
  ClassStudentDlg m_window;
};

TEST_F(ClassroomDialogsTest, TheQuizIsAnsweredItsStatisticsArriveInStepsAndItsEndClosesThem) {
  CClassDialogs& dialogs = m_window.Dialogs();
  CChooseTestDlg& quiz = dialogs.ChooseTest();
  // Nothing in the test opens the quiz: the simulator's scenario sends it once the student is in
  // the room.
  ASSERT_TRUE(uitest::PumpUntil([&] { return quiz.IsOpen(); }));
  EXPECT_FALSE(Control<CControlUI>(quiz, L"optSelect4")->IsVisible());  // three options offered
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(quiz, L"optSelect2")));
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(quiz, L"btnOk")));

  // Options are sent as letters, so the second one, optSelect2, is recorded as "B".
  EXPECT_TRUE(Recorded(R"("answer":"B","name":"小明","questionType":"1")")) << ReadFile(m_record);
  CAnswerStatDlg& stats = dialogs.AnswerStat();
  ASSERT_TRUE(uitest::PumpUntil([&] { return stats.IsOpen(); }));
  auto* count = Control<CLabelUI>(stats, L"lblAnsCount");
  auto* second = Control<CLabelUI>(stats, L"lblSecondPercent");
  // The room counts this answer first, then the teacher's totals arrive.
  ASSERT_TRUE(uitest::PumpUntil([&] { return count->GetText() == L"1"; }));
  // One answer so far, and it is B: 1 of 1 is 100.00%.
  EXPECT_EQ(second->GetText(), L"100.00%(1人)");
  EXPECT_TRUE(m_window.State().quizAnswered);
  // The teacher's totals follow the scenario's own timing, hence the longer wait of 60 seconds.
  // They replace the first count: 14 of 25 answers are 56.00%.
  ASSERT_TRUE(uitest::PumpUntil([&] { return count->GetText() == L"25"; }, 60000));
  EXPECT_EQ(second->GetText(), L"56.00%(14人)");
  EXPECT_FALSE(Control<CControlUI>(stats, L"fourthLayout")->IsVisible());
  Snapshot(stats, "classroom-AnswerStatDlg.png");
  // The end of the quiz also comes from the scenario. It closes the statistics and leaves a
  // notice, which is looked up by its window class.
  ASSERT_TRUE(uitest::PumpUntil([&] { return !stats.IsOpen(); }, 60000));
  EXPECT_FALSE(quiz.IsOpen());
  auto* notice = static_cast<WindowImplBase*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(Control<CLabelUI>(*notice, L"MainTxtLab")->GetText(), L"回答时间已到~");
  // It closes itself.
  EXPECT_TRUE(uitest::PumpUntil([] { return !CWindowWnd::FindWindow(L"CMessageWnd"); }, 10000));
}

TEST_F(ClassroomDialogsTest, TeacherInformationOpensFromItsButtonWithTheCachedPhoto) {
  CClassControls& c = m_window.Controls();
  ASSERT_TRUE(uitest::PumpUntil([&] { return c.lblClassTitle->GetText() == L"数学思维训练 第12讲"; }));
  std::string photo = GetCacheFilePath(m_sim->HttpBase() + "/pictures/teacher.png");
  // A file that exists may still be empty while it is being written, so its size is checked too.
  // The pump that follows delivers what the window was sent meanwhile, before the dialog is
  // opened.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return fs::exists(photo) && fs::file_size(photo) > 0; }));
  uitest::PumpPending();
  CTeacherInfoDlg& info = m_window.Dialogs().TeacherInfo();
  ASSERT_TRUE(uitest::Click(c.btnTeacherInfo));
  ASSERT_TRUE(info.IsOpen());
  EXPECT_TRUE(c.btnTeacherInfo->IsSelected());
  EXPECT_EQ(Control<CControlUI>(info, L"ctrlTeacherPhoto")->GetBkImage(), Utf8ToWide(photo));
  EXPECT_EQ(Control<CLabelUI>(info, L"lblTeacherName")->GetText(), L"王老师");
  EXPECT_EQ(Control<CLabelUI>(info, L"lblTimeSegment")->GetText(), L"2024-05-01 19:00 ~ 20:30");
  uitest::PumpPending();
  Snapshot(info, "classroom-TeacherInfoDlg.png");
  Snapshot(m_window, "classroom-window-teacherinfo.png");
  // The button closes it again; the dialog's own close button unselects the button.
  ASSERT_TRUE(uitest::Click(c.btnTeacherInfo));
  EXPECT_FALSE(info.IsOpen());
  EXPECT_FALSE(c.btnTeacherInfo->IsSelected());
  // The dialog is opened once more so that its own close button can be tried; the state of
  // btnTeacherInfo must follow the dialog whichever way it closes.
  ASSERT_TRUE(uitest::Click(c.btnTeacherInfo));
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(info, L"btnClose")));
  EXPECT_FALSE(info.IsOpen());
  EXPECT_FALSE(c.btnTeacherInfo->IsSelected());
}

TEST_F(ClassroomDialogsTest, ALineChosenInTheNetworkDialogReachesTheRoom) {
  CNetworkSwitchDlg& lines = m_window.Dialogs().NetworkSwitch();
  // The dialog is filled while still closed, so the count can be awaited before it is opened.
  ASSERT_TRUE(uitest::PumpUntil([&] { return lines.GetLineCount() == 3; }));
  // The room chose line 1 (event 37 kind 11) and was told so.
  EXPECT_TRUE(Recorded(R"("automatic":0,"index":1,)")) << ReadFile(m_record);
  ASSERT_TRUE(uitest::Click(m_window.Controls().btnNetworkSwitch));
  ASSERT_TRUE(lines.IsOpen());
  uitest::PumpPending();
  // The number in an option's name is the index the room is told: optLine2 records index 2. Three
  // lines take the indexes 0 to 2, which leaves optLine3 without a line.
  EXPECT_FALSE(Control<CControlUI>(lines, L"optLine3")->IsVisible());
  EXPECT_TRUE(Control<COptionUI>(lines, L"optLine1")->IsSelected());
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(lines, L"optLine2")));
  EXPECT_TRUE(Recorded(R"("automatic":0,"index":2,)")) << ReadFile(m_record);
}

TEST_F(ClassroomDialogsTest, DiagnosticsShowWhatTheRoomMeasured) {
  CAdvancedDebugDlg& debug = m_window.Dialogs().AdvancedDebug();
  m_window.Dialogs().OpenDiagnostics();
  auto* proxy = Control<CLabelUI>(debug, L"lblProxy");
  auto* connect = Control<CTextUI>(debug, L"txtConnect");
  // The proxy address and the connection text may arrive separately, so both are awaited before
  // either is compared.
  ASSERT_TRUE(uitest::PumpUntil([&] { return !proxy->GetText().empty() && !connect->GetText().empty(); }));
  EXPECT_EQ(proxy->GetText(), L"127.0.0.1:" + std::to_wstring(m_sim->RoomPort()) + L"/proxy");
  EXPECT_NE(connect->GetText().find(L"上行"), std::wstring::npos);
  EXPECT_NE(connect->GetText().find(L" ms"), std::wstring::npos);  // a measured round trip
  // This is the ClassID of the launch parameters given in SetUp.
  EXPECT_EQ(Control<CLabelUI>(debug, L"lblRoomid")->GetText(), L"1001");
  // The room has listed the student: the own member's key, as the room names it.
  EXPECT_EQ(Control<CLabelUI>(debug, L"lblUserID")->GetText(), L"s5001");
  EXPECT_TRUE(Recorded(R"({"code":7,)"));
  uitest::PumpPending();
  Snapshot(debug, "classroom-AdvancedDebugDlg.png");
}

TEST_F(ClassroomDialogsTest, ALostConnectionStopsTheQuizAndALaterEndFindsNothingToClose) {
  CChooseTestDlg& quiz = m_window.Dialogs().ChooseTest();
  ASSERT_TRUE(uitest::PumpUntil([&] { return quiz.IsOpen(); }));
  // Ending the simulator process cuts the connection under an open quiz, before an answer was
  // chosen; quizAnswered must therefore still be false afterwards.
  m_sim->Process().Signal(SIGTERM);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !quiz.IsOpen(); }));
  EXPECT_FALSE(m_window.State().quizAnswered);
  auto* notice = static_cast<WindowImplBase*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(Control<CLabelUI>(*notice, L"MainTxtLab")->GetText(), L"网络已断开，停止作答");
  notice->Close();
  // The first notice has to be gone before the next step, or the search for a box at the end would
  // find this one.
  ASSERT_TRUE(uitest::PumpUntil([] { return !CWindowWnd::FindWindow(L"CMessageWnd"); }));
  // The end of a quiz whose dialogs are closed shows nothing. The payload is the test's:
  // the engine logs it as not its own and leaves it alone.
  MsgPayload end;
  end.i0 = 1;
  bool handled = false;
  // The handler is called directly, so the payload on the stack outlives its use. The pump
  // afterwards gives a wrongly posted notice the chance to appear before the check.
  m_window.MessageHandler(WM_CLASS_COMMAND, EV_QUIZ, reinterpret_cast<LPARAM>(&end), handled);
  uitest::PumpPending();
  EXPECT_FALSE(CWindowWnd::FindWindow(L"CMessageWnd"));
  EXPECT_FALSE(m_window.Dialogs().AnswerStat().IsOpen());
}

}  // namespace
