// The classroom window on the offscreen platform, with the engine's exports faked: what
// InitWindow hides, the timers' effects, the dispatcher's rows and refusals, the layout
// switch, the notice boxes and the loading animation.
#include "CAttendanceReporter.h"
#include "CButtonUI.h"
#include "CClassControlFactory.h"
#include "CClassControls.h"
#include "CData.h"
#include "CDownloadThread.h"
#include "CMainCommandHandler.h"
#include "CMessageDlg.h"
#include "CMessageWnd.h"
#include "CPaintManagerUI.h"
#include "CPelora.h"
#include "CWaitLoading.h"
#include "ChildProcess.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "FakeEngine.h"
#include "IAppHost.h"
#include "AppPaths.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Prepares the process once for every test here: data folder, deployment file, toolkit and launch
// parameters. The session keeps class 1001 and user 5001 from then on, so the tests share one
// login identity.
class WindowHome : public ::testing::Environment {
public:
  void SetUp() override {
    m_home = std::make_unique<TempDataDir>();
    fs::create_directories(m_home->DataHome() / "LumoraStu");
    setenv("LUMORA_DEPLOY", (m_home->Root() / "deploy.ini").c_str(), 1);
    // Nothing listens here: the class control file and the reports fail quietly.
    WriteFile(m_home->Root() / "deploy.ini",
              "[Env0]\nClassCtrl=http://127.0.0.1:9/set/set.xml\nAccount=http://127.0.0.1:9\n");
    CPaintManagerUI::EnsureApplication();
    CPaintManagerUI::SetResourcePath(Utf8ToWide((BinDir() / "DlgRes").string() + "/"));
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=a|b|5001|%E5%B0%8F%E6%98%8E|e"));
  }
  void TearDown() override { m_home.reset(); }

private:
  std::unique_ptr<TempDataDir> m_home;
};
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new WindowHome);

std::string Log() { return ReadFile(GetDataFolder() + "/LumoraStu.log"); }

// Each test gets a new window, while CData and the fake engine live on for the whole process.
// Tests therefore clear the engine's records or compare them with earlier counts.
class ClassroomWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_window = std::make_unique<ClassStudentDlg>();
    ASSERT_TRUE(m_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 800, 600));
    uitest::PumpPending();
  }
  void TearDown() override {
    // The class control file's download posts into the window; let it land before it goes.
    uitest::PumpUntil([] { return CDownloadThread::Instance().Idle(); });
    uitest::PumpPending();
    m_window->DestroyWindow();
    m_window.reset();
    // The session outlives the window, so the handle it holds must not stay behind for the next
    // test.
    CData::Instance().SetWindow(nullptr);
  }

  CControlUI* Find(const wchar_t* name) { return m_window->FindControl(name); }
  // Hands the window a made-up timer notification. One call stands for one period of
  // kClassTimerMs, 500 ms, so 45 seconds of countdown take 90 calls and no waiting.
  void ClassTick() {
    TNotifyUI tick;
    tick.sType = L"timer";
    tick.pSender = m_window->Controls().ctrlClassState;
    tick.wParam = ClassStudentDlg::kClassTimer;
    m_window->Notify(tick);
  }
  // Ownership of the payload moves into the posted message. The pump runs the handler before this
  // returns, so a test can check the effects on its next line.
  void PostCommand(WPARAM command, std::unique_ptr<MsgPayload> payload) {
    ASSERT_TRUE(PostMessage(m_window->GetHWND(), WM_MAIN_COMMAND, command, std::move(payload)));
    uitest::PumpPending();
  }

  std::unique_ptr<ClassStudentDlg> m_window;
};

TEST_F(ClassroomWindowTest, InitWindowHidesExactlyTheListedControls) {
  const std::set<std::wstring> hidden = {
      L"btnRecvPresent", L"labPresentNum", L"btnPlayMusic", L"createWhiteBoardLayout", L"btnSwitchWhiteboard",
      L"toolbarCtrl", L"btnReturnSelect", L"btnChooseTest", L"expandDocLayout", L"btnCloseSearch", L"btnPlay",
      L"teacherVideoInteractLayout", L"teacherAudioInteractLayout", L"teacherCallOutLayout",
      L"fullscreenPageCtrlLayout", L"lblChatCount", L"lblQustionCount", L"layoutPlayControl", L"searchUserList"};
  for (const std::wstring& name : hidden) {
    ASSERT_NE(Find(name.c_str()), nullptr) << WideToUtf8(name);
    EXPECT_FALSE(Find(name.c_str())->IsOwnVisible()) << WideToUtf8(name);
  }
  EXPECT_FALSE(Find(L"btnPlayMusic")->IsEnabled());
  // The controls the student works with stay.
  for (const wchar_t* shown : {L"btnPubAVDev", L"chatLayout", L"docLayout", L"btnSendChat", L"sendMsgEdt", L"userList",
                               L"whiteBoardUI", L"playerTea", L"btnNetworkSwitch", L"lblPageState"})
    EXPECT_TRUE(Find(shown)->IsOwnVisible()) << WideToUtf8(shown);
  // The skin names every control the window works with: none needs a stand-in.
  CClassControls probe;
  EXPECT_EQ(probe.Find(m_window->GetPaintManagerUI()), 0);
  // Creating the window is enough to log in to the room; the test itself made no such call.
  EXPECT_FALSE(FakeEngine::Get().logins.empty());
  EXPECT_EQ(CData::Instance().GetWindow(), m_window->GetHWND());
}

TEST_F(ClassroomWindowTest, TheFactoryAnswersTheSixCustomNamesOnly) {
  for (const wchar_t* name : {L"CWhiteBoardUI", L"CPlayerWdg", L"ChatListCtrl", L"CToolbarCtrl", L"CUserListCtrl",
                              L"CDocListCtrl"}) {
    // The factory hands over a control that belongs to no tree yet, so the test has to delete it.
    std::unique_ptr<CControlUI> control(CClassControlFactory::Create(name));
    EXPECT_NE(control, nullptr) << WideToUtf8(name);
  }
  std::unique_ptr<CControlUI> toolbar(CClassControlFactory::Create(L"CToolbarCtrl"));
  EXPECT_FALSE(toolbar->IsOwnVisible());
  // CWaitLoading is a control the window uses as well, yet this factory does not make it and
  // answers null as for a foreign name.
  for (const wchar_t* name : {L"Button", L"CWaitLoading", L"CMessageWnd", L""})
    EXPECT_EQ(CClassControlFactory::Create(name), nullptr) << WideToUtf8(name);
}

// Two class ticks make one second. Tick 2 shows 44, tick 88 shows 45 - 44 = 1, and tick 90 reaches
// zero, where the hand is lowered and the button gets its first text back.
TEST_F(ClassroomWindowTest, RaisedHandCountsDownEverySecondAndLowersAtZero) {
  FakeRoom& room = FakeEngine::Get().room;
  room.hands.clear();
  auto decision = std::make_unique<MsgPayload>();
  // With both values 1 the decision raises the hand; the room hears true and the countdown starts
  // at kHandUpSeconds.
  decision->i0 = 1;
  decision->i1 = 1;
  PostCommand(CMainCommandHandler::kPublishDecision, std::move(decision));
  ASSERT_EQ(room.hands, std::vector<bool>{true});
  EXPECT_EQ(m_window->State().handUpCountdown, 45);

  ClassTick();  // half a second: nothing yet
  EXPECT_EQ(m_window->State().handUpCountdown, 45);
  ClassTick();
  EXPECT_EQ(Find(L"btnPubAVDev")->GetText(), L"取消互动(44)");
  for (int tick = 0; tick < 86; ++tick)
    ClassTick();
  EXPECT_EQ(Find(L"btnPubAVDev")->GetText(), L"取消互动(1)");
  // The room is not told of each second: up to here it has only the raised hand.
  EXPECT_EQ(room.hands.size(), 1u);
  ClassTick();
  ClassTick();
  EXPECT_EQ(Find(L"btnPubAVDev")->GetText(), L"语音互动");
  EXPECT_EQ(room.hands, (std::vector<bool>{true, false}));
}

TEST_F(ClassroomWindowTest, PublishDecisionWithBothZeroAcceptsTheInvitationAndMixedDoesNothing) {
  FakeRoom& room = FakeEngine::Get().room;
  room.invitations.clear();
  room.hands.clear();
  // A fresh payload has both values zero, which accepts the teacher's invitation.
  PostCommand(CMainCommandHandler::kPublishDecision, std::make_unique<MsgPayload>());
  auto mixed = std::make_unique<MsgPayload>();
  mixed->i1 = 1;
  PostCommand(CMainCommandHandler::kPublishDecision, std::move(mixed));
  // Checked after both commands, so the single entry also proves that the mixed one, 0 and 1,
  // accepted nothing.
  EXPECT_EQ(room.invitations, std::vector<bool>{true});
  EXPECT_TRUE(room.hands.empty());
  EXPECT_EQ(m_window->State().handUpCountdown, 0);
}

// The width is 15 at rest and never leaves 15 to 51. Half the scale already gives 40, beyond the
// midpoint of 33; at that slope a full level would reach 65, so the cap cuts it to 51. A zero
// scale must not be divided by and gives 15, as does a negative level.
TEST(MicLevelTest, WidthGrowsFromFifteenAndStopsAtFiftyOne) {
  struct Case {
    double level;
    long scale;
    long width;
  };
  for (const Case& c : {Case{0, 100, 15}, Case{100, 100, 51}, Case{200, 100, 51}, Case{50, 100, 40},
                        Case{10, 0, 15}, Case{-5, 100, 15}})
    EXPECT_EQ(CMainCommandHandler::MicLevelWidth(c.level, c.scale), c.width) << c.level << "/" << c.scale;
}

TEST_F(ClassroomWindowTest, MicLevelMessageSetsTheBarWidth) {
  // The message carries the level in wParam and the scale in lParam: 100 of 100 fills the bar.
  PostMessage(m_window->GetHWND(), WM_MIC_LEVEL, 100, 100);
  uitest::PumpPending();
  EXPECT_EQ(Find(L"micStateCtrl")->GetFixedWidth(), 51);
  // The second message proves that the bar also shrinks again, back to its resting width.
  PostMessage(m_window->GetHWND(), WM_MIC_LEVEL, 0, 100);
  uitest::PumpPending();
  EXPECT_EQ(Find(L"micStateCtrl")->GetFixedWidth(), 15);
}

TEST_F(ClassroomWindowTest, UnknownCommandsAreLoggedAndOnlyTheKnownMessagesAreTaken) {
  // Neither number has a row in the dispatcher. One comes with a payload and one without, so the
  // log line must not depend on having one.
  PostCommand(37, std::make_unique<MsgPayload>());
  PostCommand(31, nullptr);
  EXPECT_NE(Log().find("unknown WM_MAIN_COMMAND parameter cmd:37"), std::string::npos);
  EXPECT_NE(Log().find("unknown WM_MAIN_COMMAND parameter cmd:31"), std::string::npos);

  struct Case {
    UINT message;
    WPARAM wParam;
    bool taken;
  };
  RECT area{0, 0, 10, 10};
  // Only the microphone level is taken. With btnFace as its sender the video area message stays
  // unhandled, and so does an ordinary key.
  for (const Case& c : {Case{WM_VIDEO_AREA_CHANGED, reinterpret_cast<WPARAM>(Find(L"btnFace")), false},
                        Case{WM_KEYDOWN, 'A', false}, Case{WM_MIC_LEVEL, 0, true}}) {
    // Reset for each case, since an earlier case may have set it.
    bool handled = false;
    m_window->MessageHandler(c.message, c.wParam, reinterpret_cast<LPARAM>(&area), handled);
    EXPECT_EQ(handled, c.taken) << c.message;
  }
}

// The engine gets every event back through eventsDone, in order of arrival, whether or not the
// window knows it. An event dropped without this would leave its payload with nobody to finish it.
TEST_F(ClassroomWindowTest, RoomEventsAreHandedBackAndUnknownOnesLogged) {
  FakeRoom& room = FakeEngine::Get().room;
  room.eventsDone.clear();
  MsgPayload state;
  state.s0 = "1";
  MsgPayload unknown;
  // SendMessage returns only after the handler has run, so payloads on the stack are good enough
  // here.
  SendMessage(m_window->GetHWND(), WM_CLASS_COMMAND, EV_CLASS_STATE, reinterpret_cast<LPARAM>(&state));
  SendMessage(m_window->GetHWND(), WM_CLASS_COMMAND, 51, reinterpret_cast<LPARAM>(&unknown));
  EXPECT_EQ(room.eventsDone, (std::vector<int>{EV_CLASS_STATE, 51}));
  EXPECT_NE(Log().find("unknown WM_CLASS_COMMAND parameter cmd:51"), std::string::npos);
  EXPECT_EQ(Find(L"lblClassPrompt")->GetText(), L"直播录制中");
  EXPECT_EQ(Find(L"labWelcome")->GetText(), L"欢迎您:小明");
  EXPECT_EQ(CData::Instance().GetClassState(), "1");
  // State "1" also opens the live period, from which the attendance reports count.
  EXPECT_GT(m_window->Attendance().LiveStart(), 0);
}

TEST_F(ClassroomWindowTest, CommandsBeforeTheRoomAreDroppedButTheControlFileIsRead) {
  CData& data = CData::Instance();
  // Logging out removes the room while the window stays open, which is the state a command meets
  // before login.
  data.Logout();
  ASSERT_EQ(data.GetRoom(), nullptr);
  auto decision = std::make_unique<MsgPayload>();
  decision->i0 = decision->i1 = 1;
  PostCommand(CMainCommandHandler::kPublishDecision, std::move(decision));
  // Taken, the same decision would have raised the hand and set 45.
  EXPECT_EQ(m_window->State().handUpCountdown, 0);
  // A failed download (empty path) changes nothing; no crash on a missing payload either.
  PostCommand(CMainCommandHandler::kClassControlFile, std::make_unique<MsgPayload>());
  PostCommand(CMainCommandHandler::kClassControlFile, nullptr);
  // The session is shared by the tests that follow, so the room is brought back.
  ASSERT_TRUE(data.LoginClass());
}

// The video and the board trade parents: the video moves from teacherLayout to wbParLayout and the
// board goes the other way.
TEST_F(ClassroomWindowTest, DesktopLayoutSwapsVideoAndBoardOnceEachWay) {
  CControlUI* video = Find(L"playerTea");
  CControlUI* board = Find(L"whiteBoardLayout");
  CControlUI* teacherLayout = Find(L"teacherLayout");
  CControlUI* wbParLayout = Find(L"wbParLayout");
  m_window->SwitchLayout(true);
  EXPECT_EQ(video->GetParent(), wbParLayout);
  EXPECT_EQ(board->GetParent(), teacherLayout);
  EXPECT_EQ(Find(L"btnSwitchDesk")->GetText(), L"切换白板");
  long boardHeight = board->GetFixedHeight();
  // Asking for the layout already in use must change nothing; a second swap would put both back,
  // and a second sizing could alter the board's height.
  m_window->SwitchLayout(true);
  EXPECT_EQ(video->GetParent(), wbParLayout);
  EXPECT_EQ(board->GetFixedHeight(), boardHeight);
  m_window->SwitchLayout(false);
  EXPECT_EQ(video->GetParent(), teacherLayout);
  EXPECT_EQ(board->GetParent(), wbParLayout);
  EXPECT_EQ(Find(L"btnSwitchDesk")->GetText(), L"切换视频");
}

TEST_F(ClassroomWindowTest, TopMessageShowsMarkupAndItsButtonOnlyWhenLong) {
  CControlUI* bar = Find(L"putTopMsg");
  // The bar gets display markup made from the TextFlow, so the test searches for the words instead
  // of comparing the whole text.
  m_window->SetTopMessage("<TextFlow><p><span id=\"title\">公告</span><span>明天休息</span></p></TextFlow>");
  EXPECT_TRUE(bar->IsOwnVisible());
  EXPECT_NE(bar->GetText().find(L"明天休息"), std::wstring::npos);
  EXPECT_FALSE(Find(L"btnHideTopMsg")->IsOwnVisible());
  // 400 characters do not fit the folded bar, so the button that folds it has to appear.
  std::string longText(400, 'x');
  m_window->SetTopMessage("<TextFlow><p><span>" + longText + "</span></p></TextFlow>");
  EXPECT_TRUE(Find(L"btnHideTopMsg")->IsOwnVisible());
  // It ends the announcement's row: the chat's first message stays uncovered.
  const RECT& fold = Find(L"btnHideTopMsg")->GetPos();
  // Positions are valid only after a layout pass, which comes later through the message queue;
  // until then the button has no width to compare.
  ASSERT_TRUE(uitest::PumpUntil([&] { return fold.right > fold.left; })) << "laid out";
  const RECT& row = Find(L"topMsgLayout")->GetPos();
  const RECT& tab = Find(L"chatTab")->GetPos();
  EXPECT_TRUE(fold.left >= row.left && fold.right <= row.right && fold.top >= row.top && fold.bottom <= row.bottom);
  EXPECT_LE(fold.bottom, tab.top);
  m_window->SetTopMessage("");
  EXPECT_FALSE(bar->IsOwnVisible());
  EXPECT_FALSE(Find(L"btnHideTopMsg")->IsOwnVisible());
}

// Ends the toolkit's loop as the program's host does.
class LoopHost : public IAppHost {
public:
  bool Init(int&, char**, void (*)(const wchar_t*), void (*)(int, const char*, const char*)) override { return true; }
  bool RaiseWindow(const char*) override { return false; }
  // The test has a single thread, the GUI thread, so the task can run at once in the caller.
  void RunOnGuiThread(void (*task)(void*), void* context) override { task(context); }
  // Returns the exit code given to PostQuit, which is how the test sees the program's result.
  int RunMessageLoop() override { return CPaintManagerUI::MessageLoop(); }
  void PostQuit(int exitCode) override { PostQuitMessage(exitCode); }
  void Term() override {}
};

TEST_F(ClassroomWindowTest, TrayExitLeavesTheClassAndEndsTheLoopWithZero) {
  LoopHost host;
  SetAppHost(&host);
  FakeEngine& engine = FakeEngine::Get();
  // The counters run on across tests, so only the increase is compared.
  int logouts = engine.logouts;
  int releases = engine.releases;
  // The command waits in the queue until the loop below starts. Leaving the class then ends that
  // loop; without the quit message RunMessageLoop would not return.
  PostMessage(m_window->GetHWND(), WM_MENU_COMMAND, 103, 0);
  EXPECT_EQ(host.RunMessageLoop(), 0);
  // The host is a local object, so the global pointer is cleared before it goes out of scope.
  SetAppHost(nullptr);
  EXPECT_EQ(engine.logouts, logouts + 1);
  EXPECT_EQ(engine.releases, releases + 1);
  EXPECT_EQ(CData::Instance().GetWindow(), nullptr);
  EXPECT_FALSE(IsWindow(m_window->GetHWND()));
}

// These boxes are opened without a parent, so no classroom window is needed.
class NoticeTest : public ::testing::Test {};

// Nobody presses a button within the 3 seconds. The callback must still come, once, and report the
// cancel result so that a caller never takes silence for consent.
TEST_F(NoticeTest, AutomaticCloseCallsBackWithCancel) {
  int calls = 0, result = 0;
  HWND box = CMessageWnd::Notify(nullptr, L"录音时间太短!", 3, [&](int r, std::uintptr_t) {
    ++calls;
    result = r;
  });
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, CMessageWnd::kResultCancel);
}

TEST_F(NoticeTest, OkCallsBackOnceWithOk) {
  int calls = 0, result = 0;
  // The test does not delete the box and does not touch it once it has closed; from then on only
  // the handle is checked.
  auto* box = new CMessageWnd(nullptr, 0);
  box->SetText(L"您确定要退出直播吗?");
  box->SetButtons(L"退出", L"取消", true);
  // The 7 passed after the callback is handed back to it unchanged, so a caller can recognise its
  // own box.
  HWND hwnd = box->Show([&](int r, std::uintptr_t user) {
    ++calls;
    result = r;
    EXPECT_EQ(user, 7u);
  }, 7);
  ASSERT_NE(hwnd, nullptr);
  uitest::PumpPending();
  CControlUI* ok = box->FindControl(L"btnOK");
  EXPECT_EQ(ok->GetText(), L"退出");
  EXPECT_TRUE(box->FindControl(L"btnCancel")->IsVisible());
  ASSERT_TRUE(uitest::Click(ok));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, CMessageWnd::kResultOk);
}

// Runs a task inside whatever loop is running, the modal one included.
class TaskWnd : public CWindowWnd {
public:
  static constexpr UINT kRun = WM_USER + 5;
  std::function<void()> task;
  std::wstring GetWindowClassName() const override { return L"TestTaskWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // Only kRun starts the task; everything else, creation and destruction included, goes to the
    // base class.
    if (uMsg != kRun)
      return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    task();
    return 0;
  }
};

// Run blocks until the box closes, so the test cannot click after it. The task is posted
// beforehand and the box's own loop delivers it: it reads the texts while the controls exist, then
// clicks the button of the case.
TEST_F(NoticeTest, ModalBoxShowsItsLinesAndReturnsTheButton) {
  struct Case {
    const wchar_t* button;
    UINT result;
  };
  for (const Case& c : {Case{L"btnOK", CMessageDlg::kResultOk}, Case{L"btnCancel", CMessageDlg::kResultCancel},
                        Case{L"btnClose", CMessageDlg::kResultClosed}}) {
    CMessageDlg dialog;
    dialog.SetTitle(L"诊断");
    dialog.SetButtonTexts(L"复制", L"");
    dialog.AppendLine(L"第一行");
    dialog.AppendLine(L"第二行");
    TaskWnd clicker;
    ASSERT_NE(clicker.Create(nullptr, L"", 0, 0), nullptr);
    std::wstring content, ok, cancel;
    clicker.task = [&] {
      content = dialog.FindControl(L"editContent")->GetText();
      ok = dialog.FindControl(L"btnOK")->GetText();
      cancel = dialog.FindControl(L"btnCancel")->GetText();
      uitest::Click(dialog.FindControl(c.button));
    };
    PostMessage(clicker.GetHWND(), TaskWnd::kRun, 0, 0);
    EXPECT_EQ(dialog.Run(nullptr), c.result);
    // Each appended line ends with a line break, the last one too.
    EXPECT_EQ(content, L"第一行\n第二行\n");
    EXPECT_EQ(ok, L"复制");
    EXPECT_EQ(cancel, L"取消");  // an empty text keeps the skin's
    clicker.DestroyWindow();
  }
}

TEST(WaitLoadingTest, ShortIntervalsAndNoFramesDoNotStart) {
  CWaitLoading loading;
  // Without frames there is nothing to show, so Start refuses.
  EXPECT_FALSE(loading.Start());
  loading.SetFrames({L"LoginLoading0.png", L"LoginLoading1.png"});
  // The interval must be above 50 ms: 50 is refused and 51 starts the animation and shows the
  // control.
  loading.SetInterval(50);
  EXPECT_FALSE(loading.Start());
  EXPECT_FALSE(loading.IsRunning());
  loading.SetInterval(51);
  EXPECT_TRUE(loading.Start());
  EXPECT_TRUE(loading.IsVisible());
  loading.Stop();
  EXPECT_FALSE(loading.IsVisible());
  // New frames put the interval back from 51 to the default, so an own interval has to be set
  // after SetFrames.
  loading.SetFrames({L"a.png"});
  EXPECT_EQ(loading.GetInterval(), CWaitLoading::kDefaultInterval);
}

TEST_F(ClassroomWindowTest, LoadingAnimationAdvancesItsFramesOnTheTimer) {
  CWaitLoading& loading = m_window->Loading();
  loading.SetFrames({L"LoginLoading0.png", L"LoginLoading1.png", L"LoginLoading2.png"});
  loading.SetInterval(60);
  ASSERT_TRUE(loading.Start());
  // Frame 2 is the last of three; seeing 0 after it proves that the animation starts over instead
  // of stopping.
  ASSERT_TRUE(uitest::PumpUntil([&] { return loading.GetFrameIndex() == 2; }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return loading.GetFrameIndex() == 0; }));
  loading.Stop();
}

// Records the reports instead of sending them.
class ReportRecorder : public CPelora {
public:
  struct Report {
    bool live;
    std::int64_t seconds, start, now;
  };
  // Both kinds of report go into one list, so the tests can check their order as well as their
  // numbers.
  std::vector<Report> reports;

  std::wstring EncodeText(const std::wstring&, const std::wstring&) override { return {}; }
  std::wstring DecodeText(const std::wstring&, const std::wstring&) override { return {}; }
  void ResultDone(int, UserPayload*) override {}
  void LoginUser(const std::string&, const std::string&, const std::string&) override {}
  void RequestMonthClasses(int) override {}
  void EnterClass(const ClassRecord&) override {}
  void EnterClassMain(const ClassRecord&) override {}
  void ReportLiveTime(std::int64_t userId, const std::string& separator, std::int64_t classId, std::int64_t seconds,
                      std::int64_t start, std::int64_t now) override {
    EXPECT_EQ(userId, 5001);
    EXPECT_EQ(classId, 1001);
    EXPECT_EQ(separator, "s");
    reports.push_back({true, seconds, start, now});
  }
  void ReportOnlineTime(std::int64_t, const std::string&, std::int64_t, std::int64_t seconds, std::int64_t start,
                        std::int64_t now) override {
    reports.push_back({false, seconds, start, now});
  }
};

// Online time and live time are counted apart, each from its own last report, and each is sent
// once at least 60 seconds have gathered. A report carries the full time passed, not a round
// minute, and the next period starts at its end.
TEST(AttendanceTest, OnlineEveryMinuteLiveByTheMinuteAndTheRestAtABreak) {
  ReportRecorder service;
  CAttendanceReporter reporter(1000);
  reporter.SetService(&service, [] { return CAttendanceReporter::Ids{5001, 1001, "s"}; });
  // 59 seconds since the start at 1000: one short of a report.
  reporter.Tick(1059, false);
  EXPECT_TRUE(service.reports.empty());
  reporter.Tick(1061, false);  // 61 s online
  // Opens the live period at 1070; the online period goes on from 1061 undisturbed.
  reporter.ClassStateChanged("1", 1070);
  reporter.Tick(1129, true);  // 59 s live: not yet, but 68 s online
  // Live time is now 1130 - 1070 = 60 and is sent; online time has only 1 second since 1129.
  reporter.Tick(1130, true);
  // Leaving the live state sends the rest at once, 1145 - 1130 = 15 seconds, without waiting for a
  // full minute.
  reporter.ClassStateChanged("3", 1145);
  reporter.ClassStateChanged("2", 1145);  // nothing passed since the break
  ASSERT_EQ(service.reports.size(), 4u);
  auto check = [&](size_t i, bool live, std::int64_t seconds, std::int64_t start, std::int64_t now) {
    EXPECT_EQ(service.reports[i].live, live) << i;
    EXPECT_EQ(service.reports[i].seconds, seconds) << i;
    EXPECT_EQ(service.reports[i].start, start) << i;
    EXPECT_EQ(service.reports[i].now, now) << i;
  };
  check(0, false, 61, 1000, 1061);
  check(1, false, 68, 1061, 1129);
  check(2, true, 60, 1070, 1130);
  check(3, true, 15, 1130, 1145);
}

TEST(AttendanceTest, NoServiceNoLivePeriodNoReport) {
  ReportRecorder service;
  CAttendanceReporter reporter(0);
  // Nothing is sent, but the online period still moves on to 500. That is why the later report has
  // 620 - 500 = 120 seconds and not 620.
  reporter.Tick(500, true);  // nothing to report to yet
  reporter.SetService(&service, [] { return CAttendanceReporter::Ids{5001, 1001, "s"}; });
  reporter.ClassStateChanged("2", 600);  // never live
  // The live flag alone is not enough: only a change to state "1" opens a live period, so this
  // tick sends the online report only.
  reporter.Tick(620, true);              // live but no period open
  ASSERT_EQ(service.reports.size(), 1u);
  EXPECT_FALSE(service.reports[0].live);
  EXPECT_EQ(service.reports[0].seconds, 120);
}

}  // namespace
