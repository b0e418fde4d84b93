// The classroom dialogs on Qt's offscreen platform, driven through the toolkit's input
// path: quiz answers and statistics, network lines, diagnostics, teacher information.
#include "CAdvancedDebugDlg.h"
#include "CAnswerStatDlg.h"
#include "CChooseTestDlg.h"
#include "CData.h"
#include "CLabelUI.h"
#include "CMessageQueue.h"
#include "CNetworkSwitchDlg.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CTeacherInfoDlg.h"
#include "CTextUI.h"
#include "DownFile.h"
#include "FakeEngine.h"
#include "LoopbackHttpServer.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "UrlHelpers.h"
#include "WaitUntil.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One per process: the data folder, the skins and a session logged into the fake engine.
class DialogsEnvironment : public ::testing::Environment {
public:
  // The order matters: the resource path is set before a dialog loads its skin, and the owner's
  // window is registered before the launch string is parsed. The member added last has the key and
  // name that the diagnostics test later expects in its labels.
  void SetUp() override {
    m_home = std::make_unique<testsupport::TempDataDir>();
    CPaintManagerUI::EnsureApplication();
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
    CData& data = CData::Instance();
    data.SetWindow(Owner().Handle());
    // With the window registered, the launch string logs in at once.
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|Li|e"));
    ASSERT_EQ(data.GetRoom(), &FakeEngine::Get().room);
    MemberRecord self;
    self.key = "s5001";
    self.name = "Li";
    self.userId = "5001";
    self.role = "0";
    data.AddMember(self);
    // Whatever the login posted is thrown away here, so that the first test to check for silence
    // starts with an empty queue.
    Owner().TakeAll();
  }
  // Where the dialogs post their results.
  static CMessageQueue& Owner() {
    // The queue is built on first use and shared by all tests in the process, so a message one
    // test leaves behind would be seen by the next.
    static CMessageQueue queue;
    return queue;
  }

private:
  std::unique_ptr<testsupport::TempDataDir> m_home;
};

// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so the plain new needs no matching delete.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DialogsEnvironment);

HWND Owner() { return DialogsEnvironment::Owner().Handle(); }

template <class T>
T* Control(WindowImplBase& window, const wchar_t* name) {
  // The cast gives null both for a missing control and for one of another type. The expectation
  // records the failure but does not stop the test, so the caller still receives the null.
  auto* control = dynamic_cast<T*>(window.FindControl(name));
  EXPECT_NE(control, nullptr) << WideToUtf8(name);
  return control;
}

// A copy of the next WM_MAIN_COMMAND payload the dialogs posted.
std::unique_ptr<MsgPayload> NextCommand(WPARAM expected) {
  // Pop waits 0 ms so that the loop keeps pumping window events, which is what lets a click reach
  // its handler and post. Messages other than WM_MAIN_COMMAND are taken off the queue and dropped
  // on the way. After 5 seconds without a command the result is null, which callers must check.
  std::unique_ptr<MsgPayload> payload;
  uitest::PumpUntil([&] {
    auto message = DialogsEnvironment::Owner().Pop(0ms);
    if (message && message->msg == WM_MAIN_COMMAND) {
      // A wrong command number fails the test, yet its payload is still returned.
      EXPECT_EQ(message->wParam, expected);
      // The content is moved into a payload the test owns, so it stays valid after the message
      // itself is gone.
      payload = std::make_unique<MsgPayload>(std::move(*reinterpret_cast<MsgPayload*>(message->lParam)));
    }
    return payload != nullptr;
  }, 5000);
  return payload;
}

bool NothingPosted() {
  // Pending events run first; otherwise a post still waiting behind a click would be missed.
  // TakeAll also empties the queue, so a second call sees only what was posted in between.
  uitest::PumpPending();
  return DialogsEnvironment::Owner().TakeAll().empty();
}

std::string Snapshot(CWindowWnd& window, const std::string& name) {
  // The pictures go beside the binary folder, not into it: with LUMORA_BIN_DIR set to /build/bin,
  // a picture lands in /build/snapshots.
  std::string path = (fs::path(std::getenv("LUMORA_BIN_DIR")).parent_path() / "snapshots" / name).string();
  fs::create_directories(fs::path(path).parent_path());
  EXPECT_TRUE(uitest::SaveWindowPng(window, path));
  return path;
}

// ---- quiz answer ------------------------------------------------------------------

struct QuizCase {
  int type;
  // Passed to Show unchanged, so a case may hold 0, a negative number or more than the type has.
  int offered;
  std::vector<std::wstring> shown;  // texts of the visible options, in order
};

class ChooseTestTest : public ::testing::TestWithParam<QuizCase> {};

TEST_P(ChooseTestTest, ShowsTheOptionsOfTheQuestion) {
  const QuizCase& c = GetParam();
  CChooseTestDlg dialog;
  dialog.Show(Owner(), c.type, c.offered);
  ASSERT_TRUE(dialog.IsOpen());
  std::vector<std::wstring> shown;
  // Only visible options are collected, in row order, so the one comparison below checks their
  // number, order and labels together. The hidden rows are still checked for being unselected.
  for (int k = 1; k <= 4; ++k) {
    auto* option = Control<COptionUI>(dialog, (L"optSelect" + std::to_wstring(k)).c_str());
    EXPECT_FALSE(option->IsSelected());
    if (option->IsVisible())
      shown.push_back(option->GetText());
  }
  EXPECT_EQ(shown, c.shown);
}

std::string CaseName(const ::testing::TestParamInfo<QuizCase>& info) {
  const QuizCase& c = info.param;
  // GoogleTest allows no minus sign in a parameter name, so the sign is spelled out: type 1 with
  // -2 offered becomes "Type1OfferedMinus2". Names must also be unique, which holds as long as no
  // two cases share both numbers.
  return "Type" + std::to_string(c.type) + "Offered" + (c.offered < 0 ? "Minus" : "") + std::to_string(std::abs(c.offered));
}

INSTANTIATE_TEST_SUITE_P(Types, ChooseTestTest,
                         ::testing::Values(QuizCase{1, 0, {L"A", L"B", L"C", L"D"}},
                                           QuizCase{2, 0, {L"1", L"2", L"3", L"4"}},
                                           QuizCase{3, 0, {L"对", L"错"}}, QuizCase{5, 0, {L"懂", L"不懂"}},
                                           QuizCase{1, 3, {L"A", L"B", L"C"}}, QuizCase{2, 1, {L"1"}},
                                           // no options or more than four: all of the type
                                           QuizCase{1, 7, {L"A", L"B", L"C", L"D"}},
                                           QuizCase{3, 4, {L"对", L"错"}}, QuizCase{1, -2, {L"A", L"B", L"C", L"D"}}),
                         CaseName);

// With no number offered, type 3 shows both its options, so i2 is 2. "optSelect2" is index 1,
// whose answer text is "cuo" and not the label on the screen.
TEST(ChooseTestDlgTest, TheChosenAnswerGoesToTheOwnerAndTheDialogCloses) {
  CChooseTestDlg dialog;
  dialog.Show(Owner(), 3);
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(dialog, L"optSelect2")));
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(dialog, L"btnOk")));
  auto answer = NextCommand(CChooseTestDlg::kAnswerCommand);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->i0, 0);
  EXPECT_EQ(answer->i1, 3);
  EXPECT_EQ(answer->i2, 2);
  EXPECT_EQ(answer->s0, "cuo");
  EXPECT_FALSE(dialog.IsOpen());
}

// SelectedOption returns -1 here, and Submit leaves before it posts or closes.
TEST(ChooseTestDlgTest, OkWithoutAChoiceSendsNothingAndStaysOpen) {
  CChooseTestDlg dialog;
  dialog.Show(Owner(), 1);
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(dialog, L"btnOk")));
  EXPECT_TRUE(NothingPosted());
  EXPECT_TRUE(dialog.IsOpen());
  Snapshot(dialog, "ChooseTestDlg.png");
}

// Type 4 has no entry in the type table, so ApplyType returns before touching the rows and the
// labels of type 2 remain. Show has already cleared the selection by then, which is why option 4
// is unselected but still reads "4". The answer text comes from the table as well and is therefore
// empty.
TEST(ChooseTestDlgTest, ANewQuestionClearsTheLastChoiceAndAnUnknownTypeSendsAnEmptyAnswer) {
  CChooseTestDlg dialog;
  dialog.Show(Owner(), 2);
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(dialog, L"optSelect4")));
  dialog.Show(Owner(), 4);
  EXPECT_FALSE(Control<COptionUI>(dialog, L"optSelect4")->IsSelected());
  EXPECT_EQ(Control<COptionUI>(dialog, L"optSelect4")->GetText(), L"4");  // texts kept
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(dialog, L"optSelect1")));
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(dialog, L"btnOk")));
  auto answer = NextCommand(CChooseTestDlg::kAnswerCommand);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->i1, 4);
  EXPECT_EQ(answer->s0, "");
}

TEST(ChooseTestDlgTest, SitsInTheMiddleOfTheOwnersClientArea) {
  CChooseTestDlg owner;  // any toolkit window serves as the owner
  owner.Show(Owner(), 1);
  // The owner is moved and enlarged so that the centred position stays above 0 on both axes;
  // otherwise Place would use the work area and the sums below would not hold.
  owner.MoveWindow(200, 150, 800, 600);
  CChooseTestDlg dialog;
  dialog.Show(owner.GetHWND(), 1);
  RECT client = owner.GetClientRect();
  POINT centre = owner.ClientToScreen(POINT{client.right / 2, client.bottom / 2});
  RECT placed = dialog.GetWindowRect();
  // 150 and 90 are half of the dialog's 300 by 180.
  EXPECT_EQ(placed.left, centre.x - 150);
  EXPECT_EQ(placed.top, centre.y - 90);
}

// ---- statistics -------------------------------------------------------------------

TEST(AnswerStatDlgTest, SharesAreRoundedToTwoPlacesAndNeverDivideByZero) {
  EXPECT_EQ(CAnswerStatDlg::PercentText(1, 3), L"33.33%(1人)");
  EXPECT_EQ(CAnswerStatDlg::PercentText(2, 3), L"66.67%(2人)");
  EXPECT_EQ(CAnswerStatDlg::PercentText(0, 3), L"0.00%(0人)");
  EXPECT_EQ(CAnswerStatDlg::PercentText(1, 8), L"12.50%(1人)");
  // With a total of 0 the share is 0.00%, but the count is still printed as given.
  EXPECT_EQ(CAnswerStatDlg::PercentText(3, 0), L"0.00%(3人)");
  // A bar is at least 1 wide, even for no answers, a total of 0 or a track of 0. It never exceeds
  // its track: 1 of 3 on 120 gives 40, and 5 of 3 stops at 120.
  EXPECT_EQ(CAnswerStatDlg::BarWidth(0, 3, 120), 1);
  EXPECT_EQ(CAnswerStatDlg::BarWidth(3, 3, 120), 120);
  EXPECT_EQ(CAnswerStatDlg::BarWidth(1, 3, 120), 40);
  EXPECT_EQ(CAnswerStatDlg::BarWidth(5, 3, 120), 120);
  EXPECT_EQ(CAnswerStatDlg::BarWidth(1, 0, 120), 1);
  EXPECT_EQ(CAnswerStatDlg::BarWidth(1, 3, 0), 1);
}

class AnswerStatDlgWindowTest : public ::testing::Test {
protected:
  std::wstring Text(const wchar_t* name) { return Control<CLabelUI>(m_dialog, name)->GetText(); }
  // This is the width the dialog asked for, available without a layout pass, unlike the laid-out
  // width that GetWidth returns.
  long Bar(const wchar_t* name) { return Control<CControlUI>(m_dialog, name)->GetFixedWidth(); }
  // The track is the bar's parent, and its width is known only after a layout, so tests call
  // Layout before they rely on it.
  long Track(const wchar_t* name) { return Control<CControlUI>(m_dialog, name)->GetParent()->GetWidth(); }
  void Layout() { uitest::PumpPending(); }

  CAnswerStatDlg m_dialog;
};

TEST_F(AnswerStatDlgWindowTest, UpdatesShowTheCountAndEachOptionsShare) {
  m_dialog.Show(Owner(), 0, 1);
  Layout();
  EXPECT_EQ(Text(L"lblAnsCount"), L"0");
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"btnClose")->IsVisible());
  m_dialog.Update({3, {1, 2, 0, 0}});
  EXPECT_EQ(Text(L"lblAnsCount"), L"3");
  EXPECT_EQ(Text(L"lblFirstPercent"), L"33.33%(1人)");
  EXPECT_EQ(Text(L"lblSecondPercent"), L"66.67%(2人)");
  EXPECT_EQ(Text(L"lblThirdPercent"), L"0.00%(0人)");
  EXPECT_EQ(Text(L"lblFourthPercent"), L"0.00%(0人)");
  long track = Track(L"ctlFirstProgress");
  // Guards the next checks: on a track that was never laid out, the expected third would be close
  // to the minimum of 1 and prove little.
  ASSERT_GT(track, 10);
  // The expected width is computed in float and cut to a whole number; rounding could differ by
  // one.
  EXPECT_EQ(Bar(L"ctlFirstProgress"), static_cast<long>(track / 3.0f));
  EXPECT_EQ(Bar(L"ctlThirdProgress"), 1);
  EXPECT_EQ(Bar(L"ctlFourthProgress"), 1);
  // A later update replaces the values; a total of 0 changes nothing.
  m_dialog.Update({4, {1, 2, 1, 0}});
  m_dialog.Update({0, {9, 9, 9, 9}});
  EXPECT_EQ(Text(L"lblAnsCount"), L"4");
  EXPECT_EQ(Text(L"lblThirdPercent"), L"25.00%(1人)");
  Layout();
  Snapshot(m_dialog, "AnswerStatDlg.png");
}

TEST_F(AnswerStatDlgWindowTest, AnswersBeforeTheFirstLayoutFillTheirBars) {
  m_dialog.Show(Owner(), 0, 2);
  m_dialog.Update({1, {0, 1, 0, 0}});  // before the dialog was ever laid out
  Layout();
  EXPECT_EQ(Text(L"lblSecondPercent"), L"100.00%(1人)");
  long track = Track(L"ctlSecondProgress");
  ASSERT_GT(track, 10);
  // Here the laid-out width is compared, because the update came before the track had a size. The
  // bar with all the answers must end up as wide as the track, and an empty one 1 wide.
  EXPECT_EQ(Control<CControlUI>(m_dialog, L"ctlSecondProgress")->GetWidth(), track);
  EXPECT_EQ(Control<CControlUI>(m_dialog, L"ctlFirstProgress")->GetWidth(), 1);
}

TEST_F(AnswerStatDlgWindowTest, CountsThatDoNotAddUpStayWithinTheirBars) {
  m_dialog.Show(Owner(), 0, 2);
  Layout();
  // The counts exceed the total of 2 and one is negative. The expected 50.00% fits 3 out of 3 + 3
  // with the -1 taken as 0, while the count label keeps the 2 it was given.
  m_dialog.Update({2, {3, 3, -1, 0}});
  EXPECT_EQ(Text(L"lblAnsCount"), L"2");
  EXPECT_EQ(Text(L"lblFirstPercent"), L"50.00%(3人)");
  EXPECT_EQ(Text(L"lblThirdPercent"), L"0.00%(0人)");
  EXPECT_LE(Bar(L"ctlFirstProgress"), Track(L"ctlFirstProgress"));
  EXPECT_EQ(Bar(L"ctlThirdProgress"), 1);
}

// One dialog is shown with types 3, 5 and 2 in turn, so each Show must also undo the last one's
// layout: the third row comes back and the label width goes from 60 to 80 and then down to 20.
TEST_F(AnswerStatDlgWindowTest, TwoWayQuestionsShowTwoRowsWithWiderLabels) {
  m_dialog.Show(Owner(), 0, 3);
  EXPECT_TRUE(Control<CControlUI>(m_dialog, L"secondLayout")->IsVisible());
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"thirdLayout")->IsVisible());
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"fourthLayout")->IsVisible());
  EXPECT_EQ(Text(L"lblSecondAns"), L"错");
  EXPECT_EQ(Control<CControlUI>(m_dialog, L"lblFirstAns")->GetFixedWidth(), 60);
  m_dialog.Show(Owner(), 0, 5);
  EXPECT_EQ(Text(L"lblSecondAns"), L"不懂");
  EXPECT_EQ(Control<CControlUI>(m_dialog, L"lblFirstAns")->GetFixedWidth(), 80);
  m_dialog.Show(Owner(), 0, 2, 3);
  EXPECT_TRUE(Control<CControlUI>(m_dialog, L"thirdLayout")->IsVisible());
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"fourthLayout")->IsVisible());
  EXPECT_EQ(Control<CControlUI>(m_dialog, L"lblFirstAns")->GetFixedWidth(), 20);
}

TEST_F(AnswerStatDlgWindowTest, EachCloseButtonClosesIt) {
  for (const wchar_t* button : {L"btnHide", L"btnExpire"}) {
    // The dialog is shown again for each button, as the click before has hidden it.
    m_dialog.Show(Owner(), 0, 1);
    ASSERT_TRUE(uitest::Click(Control<CControlUI>(m_dialog, button)));
    // The closing may arrive as a later event, so the test pumps until the window is hidden
    // instead of checking at once.
    EXPECT_TRUE(uitest::PumpUntil([&] { return !m_dialog.IsOpen(); }, 5000)) << WideToUtf8(button);
  }
}

// ---- network lines ------------------------------------------------------------------

class NetworkSwitchDlgTest : public ::testing::Test {
protected:
  COptionUI* Line(int k) { return Control<COptionUI>(m_dialog, (L"optLine" + std::to_wstring(k)).c_str()); }
  int Visible() {
    int n = 0;
    for (int k = 0; k < 10; ++k)
      n += Line(k)->IsVisible();
    return n;
  }
  void Open() {
    // The anchor is the top-right corner, so the window, 220 wide, starts at x = 380.
    m_dialog.Show(Owner(), POINT{600, 60});
    uitest::PumpPending();
  }

  CNetworkSwitchDlg m_dialog;
};

TEST_F(NetworkSwitchDlgTest, ThreeLinesShowTheFirstThreeAndReselectingTheCurrentPostsNothing) {
  m_dialog.SetLineCount(3);
  m_dialog.SelectLine(1);
  Open();
  EXPECT_TRUE(Line(0)->IsVisible() && Line(1)->IsVisible() && Line(2)->IsVisible());
  EXPECT_EQ(Visible(), 3);
  EXPECT_TRUE(Line(1)->IsSelected());
  EXPECT_TRUE(NothingPosted());
  ASSERT_TRUE(uitest::Click(Line(1)));
  EXPECT_TRUE(NothingPosted());
  ASSERT_TRUE(uitest::Click(Line(2)));
  auto chosen = NextCommand(CNetworkSwitchDlg::kLineCommand);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->i0, 2);
  EXPECT_EQ(m_dialog.GetCurrentLine(), 2);
  Snapshot(m_dialog, "NetworkSwitchDlg.png");
}

TEST_F(NetworkSwitchDlgTest, CountsAreLimitedToTenAndTheRoomsChoiceIsQuiet) {
  // 25 is limited to 10 and, further down, -3 to 0. The second change reaches a window that is
  // already open, so the lines must disappear without another Show.
  m_dialog.SetLineCount(25);
  Open();
  EXPECT_EQ(Visible(), 10);
  m_dialog.SelectLine(9);
  EXPECT_TRUE(Line(9)->IsSelected());
  m_dialog.SetLineCount(-3);
  EXPECT_EQ(Visible(), 0);
  EXPECT_TRUE(NothingPosted());
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(m_dialog, L"btnClose")));
  // The button calls Close with a result, which arrives as WM_CLOSE and is turned into hiding, so
  // events are pumped until that has happened.
  EXPECT_TRUE(uitest::PumpUntil([&] { return !m_dialog.IsOpen(); }, 5000));
}

// ---- diagnostics --------------------------------------------------------------------

class AdvancedDebugDlgTest : public ::testing::Test {
protected:
  // The fake room is shared by the whole process and keeps the codes it was sent, so each test
  // starts from an empty list.
  void SetUp() override { FakeEngine::Get().room.diagnostics.clear(); }
  std::wstring Text(const wchar_t* name) { return Control<CLabelUI>(m_dialog, name)->GetText(); }

  CAdvancedDebugDlg m_dialog;
};

TEST_F(AdvancedDebugDlgTest, OpeningAsksForConnectionsThenBasicInformation) {
  m_dialog.Show(Owner());
  // Comparing the whole list checks the order as well: 7 first, then 2, and nothing else.
  EXPECT_EQ(FakeEngine::Get().room.diagnostics, (std::vector<int>{7, 2}));
  uitest::PumpPending();
  EXPECT_TRUE(Control<CControlUI>(m_dialog, L"basicInfoPageLayout")->IsVisible());
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"userPageLayout")->IsVisible());
}

TEST_F(AdvancedDebugDlgTest, EachRequestButtonSendsItsCode) {
  m_dialog.Show(Owner());
  uitest::PumpPending();
  const std::pair<const wchar_t*, int> buttons[] = {
      {L"btnGetMGSpeed", 1},          {L"btnGetUserBasicInfo", 2},     {L"btnGetUserDeviceInfo", 3},
      {L"btnGetUploadDocSpeed", 4},   {L"btnSwitchUserDownStream", 5}, {L"btnSwitchUserUpStream", 6},
      {L"btnGetUserConnInfo", 7}};
  for (const auto& [name, code] : buttons) {
    // Opening the dialog has already sent 7 and 2, and every click adds its own code. Clearing
    // before each click leaves exactly the one code to compare.
    FakeEngine::Get().room.diagnostics.clear();
    ASSERT_TRUE(uitest::Click(Control<CControlUI>(m_dialog, name))) << WideToUtf8(name);
    EXPECT_EQ(FakeEngine::Get().room.diagnostics, std::vector<int>{code}) << WideToUtf8(name);
  }
}

// Line feeds become the toolkit's break tag, carriage returns disappear, and the less-than sign
// and ampersand are escaped so that a text cannot be read as markup.
TEST_F(AdvancedDebugDlgTest, TextsBecomeOneMarkupAndOnlyUpStreamTextsReachTheConnectionPage) {
  EXPECT_EQ(CAdvancedDebugDlg::DiagnosticMarkup(L"第一行\n第二行"), L"<f 0>第一行<n>第二行</f>");
  EXPECT_EQ(CAdvancedDebugDlg::DiagnosticMarkup(L"rtt < 5 & ok\r\n"), L"<f 0>rtt &lt; 5 &amp; ok<n></f>");
  m_dialog.Show(Owner());
  m_dialog.SetDiagnosticText("连接池:\n上行: 127.0.0.1 往返 0.1 ms");
  EXPECT_EQ(Text(L"txtConnect"), L"<f 0>连接池:<n>上行: 127.0.0.1 往返 0.1 ms</f>");
  // This text has no up-stream line, so it replaces the debug text while the connection page keeps
  // the one before.
  m_dialog.SetDiagnosticText("摄像头: 未打开\n麦克风: 未打开");
  EXPECT_EQ(Text(L"txtDebug"), L"<f 0>摄像头: 未打开<n>麦克风: 未打开</f>");
  EXPECT_EQ(Text(L"txtConnect"), L"<f 0>连接池:<n>上行: 127.0.0.1 往返 0.1 ms</f>");
}

TEST_F(AdvancedDebugDlgTest, BasicInformationNamesTheStudentTheRoomAndTheMachine) {
  m_dialog.Show(Owner());
  m_dialog.SetBasicInfo("192.168.1.20", "127.0.0.1:39181/proxy", std::string(10000, 'm'));
  // The key, the name and the room come from the session set up in DialogsEnvironment;
  // SetBasicInfo supplies only the addresses and the long text.
  EXPECT_EQ(Text(L"lblUserID"), L"s5001");
  EXPECT_EQ(Text(L"lblUsername"), L"Li");
  EXPECT_EQ(Text(L"lblRoomid"), L"1001");
  EXPECT_EQ(Text(L"lblLocalIP"), L"192.168.1.20");
  EXPECT_EQ(Text(L"lblProxy"), L"127.0.0.1:39181/proxy");
  uitest::PumpPending();
  // An overlong text stays inside its label, which stays inside the dialog.
  RECT gateway = Control<CControlUI>(m_dialog, L"lblMGInfo")->GetPos();
  EXPECT_LE(gateway.right, m_dialog.GetClientRect().right);
  Snapshot(m_dialog, "AdvancedDebugDlg-basic.png");
}

TEST_F(AdvancedDebugDlgTest, TabsShowTheirPagesAndLongTextsScroll) {
  m_dialog.Show(Owner());
  uitest::PumpPending();
  std::string lines;
  for (int k = 0; k < 60; ++k)
    lines += "上行: 线路 " + std::to_string(k) + "\n";
  m_dialog.SetDiagnosticText(lines);
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(m_dialog, L"optConnectPool")));
  uitest::PumpPending();
  auto* page = Control<CControlUI>(m_dialog, L"connectPoolPageLayout");
  EXPECT_TRUE(page->IsVisible());
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"basicInfoPageLayout")->IsVisible());
  // The text control is higher than its page while the page itself ends inside the dialog, so the
  // 60 lines must be scrolled and do not stretch the window.
  EXPECT_GT(Control<CControlUI>(m_dialog, L"txtConnect")->GetFixedHeight(), page->GetHeight());
  EXPECT_LE(page->GetPos().bottom, m_dialog.GetClientRect().bottom);
  Snapshot(m_dialog, "AdvancedDebugDlg-connect.png");
  ASSERT_TRUE(uitest::Click(Control<COptionUI>(m_dialog, L"optUser")));
  uitest::PumpPending();
  EXPECT_TRUE(Control<CControlUI>(m_dialog, L"userPageLayout")->IsVisible());
  EXPECT_FALSE(page->IsVisible());
}

// ---- teacher information ------------------------------------------------------------

TEST(TeacherInfoDlgTest, TimeSegmentDropsTheEndsDate) {
  EXPECT_EQ(CTeacherInfoDlg::TimeSegment(L"2024-05-01 19:00", L"2024-05-01 20:30"), L"2024-05-01 19:00 ~ 20:30");
  // Without a space in the end time nothing is cut; with one, everything up to the first space
  // goes. Two empty times still give the separator.
  EXPECT_EQ(CTeacherInfoDlg::TimeSegment(L"19:00", L"20:30"), L"19:00 ~ 20:30");
  EXPECT_EQ(CTeacherInfoDlg::TimeSegment(L"", L""), L" ~ ");
  std::wstring longStart(600, L'x');
  // The full text would be 600 + 3 + 1 = 604 characters, as "a b" is cut to "b"; the limit leaves
  // 511.
  EXPECT_EQ(CTeacherInfoDlg::TimeSegment(longStart, L"a b").size(), 511u);
}

class TeacherInfoDlgWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The pattern matches every path, so any request is counted and answered with a picture. The
    // handler runs on a thread of the server, which is why the counter is atomic.
    m_server.Server().Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      ++m_requests;
      m_lastPath = request.path;
      response.set_content(Png(), "image/png");
    });
    m_server.Start();
  }
  static std::string Png() {
    QImage image(48, 60, QImage::Format_RGB32);
    // A real encoded image is needed, because the dialog shows the cached file only if
    // IsDecodablePicture accepts it.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  }
  std::wstring Photo() { return Control<CControlUI>(m_dialog, L"ctrlTeacherPhoto")->GetBkImage(); }

  testsupport::LoopbackHttpServer m_server;
  std::atomic<int> m_requests{0};
  std::string m_lastPath;
  CTeacherInfoDlg m_dialog;
};

TEST_F(TeacherInfoDlgWindowTest, APhotoIsDownloadedOnceIntoTheCacheAndShown) {
  std::string url = m_server.Url("/pictures/teacher.png");
  std::string cached = GetCacheFilePath(url);
  // The first call downloads only when the cache has no file for this address, so a leftover is
  // removed.
  fs::remove(cached);
  m_dialog.SetTeacher(url, "十年教学经验", "王老师");
  // The request is counted before the response is even sent, so the count alone does not show that
  // the file has arrived.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return m_requests == 1 && fs::exists(cached); }));
  m_dialog.SetTeacher(url, "十年教学经验", "王老师");
  // A download that reports back proves the queue ran past anything the second call
  // might have started.
  CMessageQueue done;
  ASSERT_TRUE(DownFile(m_server.Url("/barrier"), done.Handle(), 1131, 0, ""));
  auto message = done.Pop(60s);
  ASSERT_TRUE(message);
  // One request for the photo and one for the barrier. A repeated photo download would have made
  // it 3.
  EXPECT_EQ(m_requests, 2);
  EXPECT_EQ(m_lastPath, "/barrier");
  m_dialog.SetLesson("数学思维训练", "分数", "2024-05-01 19:00", "2024-05-01 20:30");
  m_dialog.Show(Owner(), POINT{40, 60});
  EXPECT_EQ(Photo(), Utf8ToWide(cached));
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblTeacherName")->GetText(), L"王老师");
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblTeacherName")->GetToolTip(), L"王老师");
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblTimeSegment")->GetText(), L"2024-05-01 19:00 ~ 20:30");
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblLiveName")->GetText(), L"数学思维训练");
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblLiveBrief")->GetText(), L"分数");
  // InitWindow hides the row around this label, yet Fill still sets its text, so the text is right
  // while the label is not visible.
  EXPECT_FALSE(Control<CControlUI>(m_dialog, L"lblLiveBrief")->IsVisible());
  uitest::PumpPending();
  Snapshot(m_dialog, "TeacherInfoDlg.png");
}

TEST_F(TeacherInfoDlgWindowTest, APhotoThatIsNoPictureShowsTheDefaultPicture) {
  std::string url = m_server.Url("/pictures/broken.png");
  std::string cached = GetCacheFilePath(url);
  // The file is written straight into the cache, so SetTeacher finds it and asks the server for
  // nothing, hence 0 requests. Fill then rejects its content and uses the default picture.
  std::ofstream(cached) << "<html>not a picture</html>";
  m_dialog.SetTeacher(url, "", "李老师");
  m_dialog.Show(Owner(), POINT{0, 0});
  EXPECT_EQ(Photo(), CTeacherInfoDlg::kDefaultPhoto);
  EXPECT_EQ(m_requests, 0);
}

TEST_F(TeacherInfoDlgWindowTest, OverlongTextsStayInsideTheirLabels) {
  std::string longText(10000, 'W');
  // An empty photo address skips the cache and the download, so this test needs no picture.
  m_dialog.SetTeacher("", longText, longText);
  m_dialog.SetLesson(longText, longText, longText, longText);
  m_dialog.Show(Owner(), POINT{0, 0});
  uitest::PumpPending();
  long right = m_dialog.GetClientRect().right;
  for (const wchar_t* name : {L"lblTeacherName", L"lblTeacherBrief", L"lblTimeSegment", L"lblLiveName"}) {
    const RECT& pos = Control<CControlUI>(m_dialog, name)->GetPos();
    EXPECT_LE(pos.right, right) << WideToUtf8(name);
    // The limit on the height shows that a text of 10000 characters is cut off and does not wrap
    // into ever more lines.
    EXPECT_LT(pos.bottom - pos.top, 60) << WideToUtf8(name);
  }
  EXPECT_EQ(Control<CLabelUI>(m_dialog, L"lblTimeSegment")->GetText().size(), 511u);
  Snapshot(m_dialog, "TeacherInfoDlg-long.png");
}

TEST_F(TeacherInfoDlgWindowTest, ClosingTellsTheOwner) {
  bool told = false;
  m_dialog.SetOnClosed([&told] { told = true; });
  m_dialog.Show(Owner(), POINT{0, 0});
  ASSERT_TRUE(uitest::Click(Control<CControlUI>(m_dialog, L"btnClose")));
  // The click handler hides the window and then runs the callback directly, so both effects are
  // checked without pumping.
  EXPECT_TRUE(told);
  EXPECT_FALSE(m_dialog.IsOpen());
}

}  // namespace
