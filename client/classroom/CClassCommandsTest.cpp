// The student's commands in the classroom window, driven through the toolkit's input path.
#include "CButtonUI.h"
#include "CContainerUI.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CSettings.h"
#include "CTestDeviceDlg.h"
#include "CWindowWnd.h"
#include "CUserListCtrl.h"
#include "ChatListCtrl.h"
#include "CDocListCtrl.h"
#include "CUploadFileDlg.h"
#include "CUploadFileList.h"
#include "DocRecord.h"
#include "CWhiteBoardUI.h"
#include "ClassWindowFixture.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "ChildProcess.h"

#include <atomic>
#include <filesystem>
#include <future>

namespace {

namespace fs = std::filesystem;

// Runs the commands against a clock the tests move by hand and a room that records its calls as
// text. The teacher joins first, because praise needs one and several tests rely on his camera;
// the calls made up to then are cleared, so a test can compare the whole list.
class ClassCommandsTest : public ClassWindowTest {
public:
  void SetUp() override {
    ClassWindowTest::SetUp();
    W().Commands().now = [this] { return m_now; };
    Join(Teacher());
    Room().calls.clear();
  }

  // Replaces the whole text without key presses, so text left by a refused message does not add up
  // with the next.
  void Type(const std::wstring& text) { C().sendMsgEdt->SetText(text); }
  bool Click(CControlUI* control) {
    bool clicked = uitest::Click(control);
    // Work the click has queued is done before the caller checks anything.
    uitest::PumpPending();
    return clicked;
  }
  // Picks the recorded calls that begin with "chat " and cuts those five characters off: "chat x"
  // gives "x", while "praise 1" is passed over.
  std::vector<std::string> Sent() const {
    std::vector<std::string> chats;
    for (const std::string& call : FakeEngine::Get().room.calls)
      if (call.rfind("chat ", 0) == 0)
        chats.push_back(call.substr(5));
    return chats;
  }

  // Far above zero, since the commands read a button tag of 0 as never used.
  std::int64_t m_now = 1'700'000'000;
};

// The clicks come 0, 30 and 31 seconds after the first: 30 is below the pause of 31 and gives the
// chat line, 31 is not. The refused click must leave the remembered time alone, or the third would
// come one second after it and fail.
TEST_F(ClassCommandsTest, PraiseWaitsThirtyOneSeconds) {
  ASSERT_TRUE(Click(C().btnPraise));
  m_now += 30;
  Click(C().btnPraise);
  m_now += 1;
  Click(C().btnPraise);
  EXPECT_EQ(Room().calls, (std::vector<std::string>{"praise 1", "praise 1"}));
  EXPECT_EQ(ChatLines(), std::vector<std::string>{"*系统消息*: 亲，三十秒之内不可重复点赞哦~"});
}

// Joining again with chatBanned set changes the student's own record. The ban is checked before
// anything else in both commands, so no call reaches the room and the typed text stays in the box.
TEST_F(ClassCommandsTest, BannedStudentCanNeitherPraiseNorSend) {
  MemberRecord banned = Self();
  banned.chatBanned = true;
  Join(banned);
  Click(C().btnPraise);
  EXPECT_EQ(Notice(), L"您已经被禁言!");
  // Closed so that the notice read after sending must be a new one.
  CloseNotices();
  Type(L"你好");
  Click(C().btnSendChat);
  EXPECT_EQ(Notice(), L"您已经被禁言!");
  EXPECT_TRUE(Room().calls.empty());
  EXPECT_EQ(C().sendMsgEdt->GetText(), L"你好");
}

TEST_F(ClassCommandsTest, SendingIsThrottledAndLongTextStays) {
  Type(L"老师好 <b>");
  ASSERT_TRUE(Click(C().btnSendChat));
  ASSERT_EQ(Sent().size(), 1u);
  // The angle brackets arrive escaped, so the text cannot be read as a tag by those who receive
  // it.
  EXPECT_NE(Sent()[0].find("老师好 &lt;b&gt;"), std::string::npos) << Sent()[0];
  EXPECT_EQ(C().sendMsgEdt->GetText(), L"");

  // Exactly two seconds after the first message, which is still within the pause.
  m_now += 2;
  Type(L"again");
  Click(C().btnSendChat);
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(ChatLines(), std::vector<std::string>{"*系统消息*: 您发送的消息太频繁啦!"});

  // Now five seconds after the first message, so the pause is over and the refusal can only come
  // from the length: 201 characters against a limit of 200. The text stays in the box for the
  // student to shorten.
  m_now += 3;
  std::wstring tooLong(201, L'字');
  Type(tooLong);
  Click(C().btnSendChat);
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(ChatLines().back(), "*系统消息*: 亲，您输入的文字太多啦!");
  EXPECT_EQ(C().sendMsgEdt->GetText(), tooLong);

  // The overlong try also set the remembered time, so the clock has to move another three seconds
  // before 200 characters, the most allowed, can go out.
  m_now += 3;
  Type(std::wstring(200, L'字'));
  Click(C().btnSendChat);
  EXPECT_EQ(Sent().size(), 2u);
}

// The code stands behind other words, which shows that it is searched for within the text. The box
// is emptied, and the room must not receive the message.
TEST_F(ClassCommandsTest, TheDiagnosticCodeOpensTheDiagnosticsInsteadOfBeingSent) {
  ASSERT_FALSE(W().Dialogs().AdvancedDebug().IsOpen());
  Type(L"看看 7F4C9E21-5A3B-4D8E-B6C0-1E2F3A4B5C6D");
  ASSERT_TRUE(Click(C().btnSendChat));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(C().sendMsgEdt->GetText(), L"");
  EXPECT_TRUE(W().Dialogs().AdvancedDebug().IsOpen());
}

TEST_F(ClassCommandsTest, ReturnSendsButNotWhileChatIsOff) {
  Type(L"第一句");
  uitest::PressKey(W(), VK_RETURN);
  uitest::PumpPending();
  EXPECT_EQ(Sent().size(), 1u);

  // With i0 left at 0 the event switches the chat off; the voice input test sends the same event
  // with 1 to switch it on.
  MsgPayload off;
  Event(23, off);
  // Ten seconds rule out the pause between messages as the reason why nothing is sent. Both ways
  // of sending are then tried, the key and the button.
  m_now += 10;
  Type(L"第二句");
  uitest::PressKey(W(), VK_RETURN);
  Click(C().btnSendChat);
  uitest::PumpPending();
  EXPECT_EQ(Sent().size(), 1u);
  // The student is told why, and keeps what was typed.
  EXPECT_EQ(Notice(), L"老师已关闭文字聊天，暂时不能发送消息");
  EXPECT_EQ(C().sendMsgEdt->GetText(), L"第二句");
  CloseNotices();
}

// The chat is contracted first so that the state to restore differs from the usual one: a return
// that merely showed all layouts would fail at the chat and its expand strip.
TEST_F(ClassCommandsTest, FullScreenAndEscapeRestoreTheLayouts) {
  Click(C().btnContractChat);
  ASSERT_FALSE(C().chatLayout->IsOwnVisible());
  ASSERT_TRUE(C().expandChatLayout->IsOwnVisible());

  uitest::MouseMove(W(), uitest::CenterOf(C().whiteBoardUI));  // the button shows over the board
  uitest::PumpPending();
  ASSERT_TRUE(Click(C().btnFullScreen));
  ASSERT_TRUE(C().btnFullScreen->IsSelected());
  for (CControlUI* hidden : {static_cast<CControlUI*>(C().titleLayout), static_cast<CControlUI*>(C().featureLayout),
                             static_cast<CControlUI*>(C().docLayout), static_cast<CControlUI*>(C().expandChatLayout)})
    EXPECT_FALSE(hidden->IsOwnVisible()) << WideToUtf8(hidden->GetName());
  // The video is switched off along with the document column, through FollowTeacherVideo.
  EXPECT_FALSE(W().State().teacherVideoShown);  // the teacher's camera is on
  EXPECT_TRUE(W().IsMaximized());
  // Nothing of the right column is left beside the board: it fills the window's width.
  W().GetPaintManagerUI().UpdateLayout();
  RECT client = W().GetClientRect();
  EXPECT_FALSE(C().rightLayout->IsVisible());
  EXPECT_EQ(C().wbParLayout->GetPos().left, client.left);
  EXPECT_EQ(C().wbParLayout->GetPos().right, client.right);

  // Escape goes through the window's key handling; the button must lose its selection as well, not
  // just the layouts their full-screen state.
  uitest::PressKey(W(), VK_ESCAPE);
  uitest::PumpPending();
  EXPECT_FALSE(C().btnFullScreen->IsSelected());
  EXPECT_TRUE(C().titleLayout->IsOwnVisible());
  EXPECT_TRUE(C().featureLayout->IsOwnVisible());
  EXPECT_TRUE(C().docLayout->IsOwnVisible());
  EXPECT_FALSE(C().chatLayout->IsOwnVisible());
  EXPECT_TRUE(C().expandChatLayout->IsOwnVisible());
  EXPECT_TRUE(C().rightLayout->IsOwnVisible());
  EXPECT_TRUE(W().State().teacherVideoShown);
}

// Checks the right column over a range of window sizes, first as it opens and then with
// interaction, announcement and question tip all showing. Eight messages are more than enough for
// the four whose heights are added up.
TEST_F(ClassCommandsTest, OnTheSmallestWindowTheVideoYieldsAndTheChatShowsFourMessages) {
  for (int k = 0; k < 8; ++k)
    C().chatAllMsg->AddChatEntry(Teacher(), L"第" + std::to_wstring(k) + L"条消息", L"10:00:00");
  struct Case {
    long cx, cy;
  };
  // The smallest the student can make the window, then the common screens.
  SIZE least = W().GetPaintManagerUI().GetMinInfo();
  ASSERT_GT(least.cy, 0);
  // A failed ASSERT inside this lambda leaves only the lambda, so the test goes on with the steps
  // after the call.
  auto fits = [&](const std::string& shot) {
    // The order matters at the end: 1280 x 800 comes last, and the check for the full 4:3 height
    // below runs at that size.
    for (const Case& size : {Case{least.cx, least.cy}, Case{800, 600}, Case{1000, 700}, Case{1366, 768},
                             Case{1920, 1080}, Case{1280, 800}}) {
      // Names the size in failure messages and in the picture's file name, such as
      // "classroom-800x600".
      std::string at = shot + "-" + std::to_string(size.cx) + "x" + std::to_string(size.cy);
      W().ResizeClient(size.cx, size.cy);
      ASSERT_TRUE(uitest::PumpUntil([&] { return W().GetClientRect().bottom == size.cy; }));
      W().GetPaintManagerUI().UpdateLayout();
      // Room for four whole messages, wherever the list happens to be scrolled (it may be
      // gliding to its end).
      const RECT& list = C().chatAllMsg->GetPos();
      // Real heights are added because entries may differ in height with their text.
      long four = 0;
      for (int i = 0; i < 4; ++i)
        four += C().chatAllMsg->GetItemAt(i)->GetHeight();
      EXPECT_GE(list.bottom - list.top, four) << at;
      // The teacher's row below the video stays whole, and the video keeps 4:3 room.
      const RECT& teacher = C().teacherLayout->GetPos();
      const RECT& row = C().teacherLayout->GetItemAt(1)->GetPos();
      EXPECT_LE(row.bottom, teacher.bottom) << at;
      EXPECT_GE(C().playerTea->GetHeight(), 80) << at;
      // The video may be lower than 4:3 but not higher: a width of 272 allows at most 204.
      EXPECT_LE(C().playerTea->GetHeight(), C().playerTea->GetWidth() * 3 / 4) << at;
      // Nothing of the column runs past the window, and the input row is whole.
      EXPECT_LE(C().rightLayout->GetItemAt(C().rightLayout->GetCount() - 1)->GetPos().bottom, size.cy) << at;
      const RECT& input = static_cast<CControlUI*>(C().sendMsgEdt->GetParent())->GetPos();
      EXPECT_EQ(input.bottom - input.top, 56) << at;
      EXPECT_LE(input.bottom, C().chatLayout->GetPos().bottom) << at;
      EXPECT_LE(C().btnSendChat->GetPos().bottom, size.cy) << at;
      // The page list runs down to the bottom of its column.
      EXPECT_EQ(C().doclistCtrl->GetPos().bottom, C().docLayout->GetPos().bottom) << at;
      // Pictures to look at, beside those of the other window tests.
      fs::path shots = fs::path(testsupport::BinDir()).parent_path() / "snapshots";
      fs::create_directories(shots);
      uitest::SaveWindowPng(W(), (shots / (at + ".png")).string());
    }
  };
  fits("classroom");
  // A tall window gives the video its full 4:3 height again.
  EXPECT_EQ(C().playerTea->GetHeight(), C().playerTea->GetWidth() * 3 / 4);

  // On stage with his microphone open, an announcement and new questions: all share the column.
  MsgPayload invited;
  // The invitation brings the student on stage; its notice is closed before the sizes are tried
  // again.
  invited.i0 = 1;
  Event(25, invited);
  CloseNotices();
  // Of the two flags, the first is the camera and the second the microphone, as the stage label
  // checked below shows.
  Join(Member("k5001", "0", "5001", "小明", false, true));
  W().SetTopMessage("<TextFlow><p><span id=\"title\">公告</span><span>本节课讲分数的加减，请准备好纸和笔。</span></p></TextFlow>");
  MemberRecord asker = Member("k20", "0", "20", "李雷");
  MsgPayload question;
  // Marks the message as a question. The chat tab is in front, so CountNew raises the tip that the
  // second round needs.
  question.i0 = 1;
  question.p = &asker;
  question.s0 = "<TextFlow><p><span>这道题怎么做？</span></p></TextFlow>";
  question.s1 = "2026-12-18 10:00:00";
  Event(16, question);
  ASSERT_TRUE(C().teacherAudioInteractLayout->IsVisible());
  ASSERT_EQ(C().lblInteractStudentName->GetText(), L"小明");
  EXPECT_EQ(C().lblStageState->GetText(), L"你在台上 · 麦克风开 · 摄像头关");
  ASSERT_TRUE(C().putTopMsg->IsVisible());
  ASSERT_TRUE(C().btnMsgTip->IsVisible());
  fits("classroom-busy");
}

// Thirty entries overflow the list, so that being at the end means something. Coming to the front
// must scroll to the end, both through the tabs (OnTabSelected) and through the teacher-only
// option (ShowTeacherOnly).
TEST_F(ClassCommandsTest, ChatListsComeToFrontAtTheirEndAndKeepFollowing) {
  ChatListCtrl* all = C().chatAllMsg;
  ChatListCtrl* teacher = C().chatTeaMsg;
  for (int k = 0; k < 30; ++k) {
    all->AddChatEntry(Teacher(), L"消息" + std::to_wstring(k), L"10:00:00");
    teacher->AddChatEntry(Teacher(), L"消息" + std::to_wstring(k), L"10:00:00");
  }
  auto atEnd = [](ChatListCtrl* list) {
    list->GetManager()->UpdateLayout();
    // A list short enough to need no scrolling has a range of 0, and its position would equal it
    // at once; the first condition keeps that from passing.
    return list->GetScrollRange().cy > 0 && list->GetScrollPos().cy == list->GetScrollRange().cy;
  };
  ASSERT_TRUE(uitest::PumpUntil([&] { return atEnd(all); }));
  // The student reads back, goes to the questions and returns: the chat shows its end.
  uitest::Wheel(W(), uitest::CenterOf(all), 120 * 5);
  ASSERT_FALSE(atEnd(all));
  ASSERT_TRUE(Click(C().optQuestion));
  ASSERT_TRUE(Click(C().optChat));
  EXPECT_TRUE(atEnd(all));

  // Teacher only and back to everyone: the list shows its end and follows what comes next.
  uitest::Wheel(W(), uitest::CenterOf(all), 120 * 5);
  ASSERT_TRUE(Click(C().optTeaMsg));
  EXPECT_TRUE(atEnd(teacher));
  ASSERT_TRUE(Click(C().optTeaMsg));
  EXPECT_TRUE(atEnd(all));
  all->AddChatEntry(Teacher(), L"新消息", L"10:01:00");
  // Waited for, since the list may glide to its new end instead of jumping there.
  EXPECT_TRUE(uitest::PumpUntil([&] { return atEnd(all); }));
}

TEST_F(ClassCommandsTest, TheFullScreenButtonShowsOverTheBoardOnlyAndNeverInClassType6) {
  // Moves the mouse to the middle of a control and tells whether the full-screen button then
  // shows; what counts is where the mouse went last.
  auto over = [this](CControlUI* control) {
    uitest::MouseMove(W(), uitest::CenterOf(control));
    uitest::PumpPending();
    W().GetPaintManagerUI().UpdateLayout();
    return C().btnFullScreen->IsVisible();
  };
  EXPECT_FALSE(over(C().btnSendChat));
  ASSERT_TRUE(over(C().whiteBoardUI));
  // It sits in the board's corner, inside what is seen of the board.
  const RECT& button = C().btnFullScreen->GetPos();
  const RECT& seen = C().whiteBoardLayout->GetPos();
  EXPECT_GT(button.right, button.left);
  EXPECT_TRUE(button.left >= seen.left && button.right <= seen.right && button.top >= seen.top &&
              button.bottom <= seen.bottom);
  // A hit test at the button's middle must find the button itself, or something lying over it
  // would take the clicks.
  EXPECT_EQ(W().GetPaintManagerUI().FindControl(uitest::CenterOf(C().btnFullScreen)), C().btnFullScreen);
  EXPECT_FALSE(over(C().lblClassTitle));
  // CData is shared beyond this test, so the live mode is put back at the end. Between the change
  // and the return stands only an EXPECT, which does not leave the test on failure.
  int mode = CData::Instance().GetLiveMode();
  CData::Instance().SetLiveMode(6);
  EXPECT_FALSE(over(C().whiteBoardUI));
  CData::Instance().SetLiveMode(mode);
}

// The laser is set once, at half the board's width and height, and must stay at its middle through
// two window widths without being shown again. Rounding and the picture's own size get 8 pixels.
// Opening another page hides it.
TEST_F(ClassCommandsTest, TheLaserFollowsTheBoardAndGoesWithThePage) {
  CWhiteBoardUI* board = C().whiteBoardUI;
  board->OpenPage("00010001", "");
  board->ShowLaser(0.5f, 0.5f, true);
  for (int width : {1280, 1000}) {
    W().ResizeClient(width, 800);
    ASSERT_TRUE(uitest::PumpUntil([&] { return W().GetClientRect().right == width; }));
    W().GetPaintManagerUI().UpdateLayout();
    const RECT& b = board->GetPos();
    const RECT& laser = board->GetLaser()->GetPos();
    EXPECT_NEAR((laser.left + laser.right) / 2, (b.left + b.right) / 2, 8) << width;
    EXPECT_NEAR((laser.top + laser.bottom) / 2, (b.top + b.bottom) / 2, 8) << width;
  }
  EXPECT_TRUE(board->GetLaser()->IsVisible());
  board->OpenPage("00010002", "");
  EXPECT_FALSE(board->GetLaser()->IsVisible());
}

TEST_F(ClassCommandsTest, TheMemberListListsStaffFirstFollowsEventsAndFiltersAsTyped) {
  // Sends a change of one member flag: i0 says which (2 the raised hand, 0 the microphone in the
  // checks below) and i1 the new value. The record is copied because the payload takes a pointer
  // to one that can be changed.
  auto flag = [this](const MemberRecord& member, int which, bool value) {
    MsgPayload payload;
    MemberRecord record = member;
    payload.p = &record;
    payload.i0 = which;
    payload.i1 = value;
    Event(10, payload);
  };
  MemberRecord li = Member("k20", "0", "20", "李雷"), han = Member("k21", "0", "21", "韩梅梅");
  MemberRecord helper = Member("k30", "2", "30", "张助教");
  han.device = 3;
  han.level = 1;
  Join(li);
  // The assistant joins between two students, so his second place in the list comes from his role
  // and not from the order of arrival.
  Join(helper);
  Join(han);
  Join(Self());
  CUserListCtrl* list = C().userList;
  auto keys = [list] {
    std::vector<std::wstring> order;
    for (int i = 0; i < list->GetCount(); ++i)
      order.push_back(list->GetItemAt(i)->GetUserData());
    return order;
  };
  // The teacher first, then the assistant, then the students as they came (the student
  // himself joined when the window opened).
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"k1", L"k30", L"k5001", L"k20", L"k21"}));
  // Gives one cell of a member's row. The checks below use 0 for the role, 1 for the level
  // picture, 2 for the name, 3 for the device, 4 for the hand and 5 for the microphone.
  auto part = [list](const std::string& key, int index) {
    return static_cast<CContainerUI*>(list->RowOf(key))->GetItemAt(index);
  };
  EXPECT_EQ(part("k1", 0)->GetText(), L"老师");
  EXPECT_EQ(part("k30", 0)->GetText(), L"助教");
  EXPECT_FALSE(part("k20", 0)->IsOwnVisible());
  EXPECT_EQ(part("k21", 1)->GetBkImage(), L"vip_icon.png");
  EXPECT_EQ(part("k21", 2)->GetText(), L"韩梅梅");
  EXPECT_EQ(part("k21", 3)->GetBkImage(), L"android_icon.png");

  // Hand and microphone follow the room; a member who leaves goes.
  EXPECT_FALSE(part("k20", 4)->IsOwnVisible());
  flag(li, 2, true);
  EXPECT_TRUE(part("k20", 4)->IsOwnVisible());
  flag(li, 0, true);
  EXPECT_EQ(part("k20", 5)->GetBkImage(), L"member_mic_on.png");
  // His microphone opens the interaction area: both videos yield before the chat does.
  W().GetPaintManagerUI().UpdateLayout();
  // The videos have to give way only when the window is low; in a taller one this step is skipped.
  if (W().GetClientRect().bottom < 700) {
    EXPECT_LT(C().playerStudent->GetHeight(), 204);
    EXPECT_GE(C().chatTab->GetHeight(), 2 * 44);
  }
  MsgPayload left;
  MemberRecord gone = han;
  left.p = &gone;
  Event(7, left);
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"k1", L"k30", L"k5001", L"k20"}));

  // Typing in the search box filters by name at once; emptying it shows everyone again.
  C().chatTab->SelectItem(2);
  uitest::PumpPending();
  // The box needs the keyboard before text can be typed into it. Real typing raises "textchanged",
  // which starts the search without a click on its button.
  ASSERT_TRUE(Click(C().editSearchUser));
  uitest::TypeText(W(), L"李");
  uitest::PumpPending();
  ASSERT_TRUE(C().searchUserList->IsVisible());
  EXPECT_FALSE(C().userList->IsVisible());
  ASSERT_EQ(C().searchUserList->GetCount(), 1);
  EXPECT_NE(C().searchUserList->RowOf("k20"), nullptr);
  Join(Member("k22", "0", "22", "李华"));  // a newcomer who matches shows in the search too
  EXPECT_EQ(C().searchUserList->GetCount(), 2);
  fs::path shots = fs::path(testsupport::BinDir()).parent_path() / "snapshots";
  fs::create_directories(shots);
  W().GetPaintManagerUI().UpdateLayout();
  uitest::SaveWindowPng(W(), (shots / "classroom-member-search.png").string());
  // Deletes the one character typed; the empty box makes Notify call CloseSearch.
  uitest::PressKey(W(), VK_BACK);
  uitest::PumpPending();
  EXPECT_FALSE(C().searchUserList->IsVisible());
  EXPECT_TRUE(C().userList->IsVisible());
  // Four members were left after k21 went, and k22 joined during the search: the hidden full list
  // has followed along.
  EXPECT_EQ(list->GetCount(), 5);
  uitest::SaveWindowPng(W(), (shots / "classroom-members.png").string());
}

// Compared with the state found at the start, so the test holds whether or not the window opens
// maximised. The second double click must lead back.
TEST_F(ClassCommandsTest, ADoubleClickOnTheTitleBarMaximisesAndRestores) {
  // On the title's empty middle, away from its buttons and texts.
  const RECT& title = C().titleLayout->GetPos();
  POINT middle{(title.left + title.right) / 2, (title.top + title.bottom) / 2};
  bool before = W().IsMaximized();
  uitest::DoubleClick(W(), middle);
  ASSERT_TRUE(uitest::PumpUntil([&] { return W().IsMaximized() != before; }));
  // The maximise button shows what it does next.
  EXPECT_EQ(C().btnMax->GetNormalImage(), before ? L"max_normal.png" : L"restore_normal.png");
  uitest::DoubleClick(W(), middle);
  EXPECT_TRUE(uitest::PumpUntil([&] { return W().IsMaximized() == before; }));
  EXPECT_EQ(C().btnMax->GetNormalImage(), before ? L"restore_normal.png" : L"max_normal.png");
}

// Follows a course document from the popup to the board. The file's number 2 and the record's
// "0002" belong together, and the first page's key joins document and page number: "0002" and
// "0001" give "00020001".
TEST_F(ClassCommandsTest, ACourseDocumentPickedInTheDocumentPopupGoesOnTheBoard) {
  DocRecord doc;
  doc.number = "0002";
  doc.name = "分数的加减.pdf";
  doc.pageCount = 3;
  doc.pageUrl = "http://127.0.0.1:9/doc/xxxx.png";
  CData::Instance().AddDoc(doc);
  CUploadFileDlg& popup = W().Documents().DocumentPopup();
  popup.AddFile(2, L"分数的加减.pdf");
  ASSERT_TRUE(Click(C().btnMyDoc));
  ASSERT_TRUE(uitest::PumpUntil([&] { return popup.GetList() && popup.GetList()->GetCount() == 2; }));
  CControlUI* name = static_cast<CContainerUI*>(popup.GetList()->FindEntry(2))->GetItemAt(0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return name->GetWidth() > 0; }));
  // Kept before the click, because the popup closes on it and the test then waits for this very
  // window to go.
  HWND window = popup.GetHWND();
  ASSERT_TRUE(uitest::Click(name));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(window); }));  // the popup closes
  EXPECT_EQ(C().doclistCtrl->GetDocumentNumber(), "0002");
  EXPECT_EQ(C().whiteBoardUI->GetCurrentPageKey(), "00020001");
  EXPECT_EQ(C().lblPageState->GetText(), L"1/3");
  EXPECT_TRUE(C().createWhiteBoardLayout->IsOwnVisible());  // the way back to the teacher's page
}

// The teacher's camera is on in the fixture, so FollowTeacherVideo has a video to hide and to
// bring back with the column.
TEST_F(ClassCommandsTest, ContractingTheDocumentsHidesTheTeachersCamera) {
  ASSERT_TRUE(W().State().teacherVideoShown);
  Click(C().btnContractDoc);
  EXPECT_FALSE(C().docLayout->IsOwnVisible());
  EXPECT_TRUE(C().expandDocLayout->IsOwnVisible());
  EXPECT_FALSE(W().State().teacherVideoShown);
  Click(C().btnExpandDoc);
  EXPECT_TRUE(C().docLayout->IsOwnVisible());
  EXPECT_FALSE(C().expandDocLayout->IsOwnVisible());
  EXPECT_TRUE(W().State().teacherVideoShown);
}

// The button names the layout a click leads to, so its text changes in the opposite sense to the
// state.
TEST_F(ClassCommandsTest, DesktopSwitchTogglesTheLayout) {
  Click(C().btnSwitchDesk);
  EXPECT_TRUE(W().State().desktopLayout);
  EXPECT_EQ(C().btnSwitchDesk->GetText(), L"切换白板");
  Click(C().btnSwitchDesk);
  EXPECT_FALSE(W().State().desktopLayout);
  EXPECT_EQ(C().btnSwitchDesk->GetText(), L"切换视频");
}

// The state that three unread questions leave behind is set by hand, with the tip's tag at 1.
// Opening the member list, tab 2, must not clear it; opening the questions must clear tip, label
// and counter and widen the option from 40 to 70.
TEST_F(ClassCommandsTest, TabsResetTheCounterTheTipPointsTo) {
  W().State().newQuestions = 3;
  C().btnMsgTip->SetTag(1);
  C().btnMsgTip->SetVisible(true);
  C().lblQustionCount->SetVisible(true);
  C().optQuestion->SetFixedWidth(40);

  Click(C().optUserList);
  EXPECT_EQ(C().chatTab->GetCurSel(), 2);
  EXPECT_TRUE(C().btnMsgTip->IsOwnVisible());

  Click(C().optQuestion);
  EXPECT_EQ(C().chatTab->GetCurSel(), 1);
  EXPECT_FALSE(C().btnMsgTip->IsOwnVisible());
  EXPECT_FALSE(C().lblQustionCount->IsOwnVisible());
  EXPECT_EQ(C().optQuestion->GetFixedWidth(), 70);
  EXPECT_EQ(W().State().newQuestions, 0);

  Type(L"x");
  Click(C().btnSendChat);  // sending shows the chat
  EXPECT_EQ(C().chatTab->GetCurSel(), 0);
  EXPECT_TRUE(C().optChat->IsSelected());
}

TEST_F(ClassCommandsTest, MemberSearchSwitchesTheLists) {
  C().chatTab->SelectItem(2);
  uitest::PumpPending();
  Click(C().btnSearchUser);  // nothing typed: nothing changes
  EXPECT_TRUE(C().userList->IsOwnVisible());
  EXPECT_FALSE(C().searchUserList->IsOwnVisible());

  // A stray row left in the result list: the count of 1 after the search shows that Fill empties
  // the list before adding the matches.
  C().searchUserList->Add(new CControlUI);
  C().editSearchUser->SetText(L"王");
  Click(C().btnSearchUser);
  EXPECT_TRUE(C().searchUserList->IsOwnVisible());
  EXPECT_EQ(C().searchUserList->GetCount(), 1);  // the teacher 王老师 only
  EXPECT_NE(C().searchUserList->RowOf("k1"), nullptr);
  EXPECT_FALSE(C().userList->IsOwnVisible());
  EXPECT_FALSE(C().btnSearchUser->IsOwnVisible());
  EXPECT_TRUE(C().btnCloseSearch->IsOwnVisible());

  Click(C().btnCloseSearch);
  EXPECT_TRUE(C().userList->IsOwnVisible());
  EXPECT_FALSE(C().searchUserList->IsOwnVisible());
  EXPECT_TRUE(C().btnSearchUser->IsOwnVisible());
  EXPECT_FALSE(C().btnCloseSearch->IsOwnVisible());
  EXPECT_EQ(C().editSearchUser->GetText(), L"");
}

// Muting at 40 and unmuting must bring back 40 from the button's tag. The two recorded calls are
// the commands to mute and to unmute; moving the slider from code adds none, while a click on the
// slider gives one call with its new value.
TEST_F(ClassCommandsTest, VolumeSliderAndMuteDriveThePlaybackDevice) {
  std::vector<int> calls;
  W().Commands().speakerVolume = [&calls](int value) {
    calls.push_back(value);
    return value;
  };
  EXPECT_EQ(C().SliderMicVolume->GetValue(), 40);  // read at "windowinit"
  EXPECT_EQ(C().btnMicNoVolume->GetNormalImage(), L"speaker_normal.png");
  Click(C().btnMicNoVolume);
  EXPECT_EQ(C().SliderMicVolume->GetValue(), 0);
  EXPECT_EQ(C().btnMicNoVolume->GetNormalImage(), L"speaker_muted_normal.png");
  EXPECT_EQ(C().btnMicNoVolume->GetToolTip(), L"取消静音");
  Click(C().btnMicNoVolume);
  EXPECT_EQ(C().SliderMicVolume->GetValue(), 40);
  EXPECT_EQ(C().btnMicNoVolume->GetNormalImage(), L"speaker_normal.png");
  EXPECT_EQ(calls, (std::vector<int>{-3, -2}));

  calls.clear();
  const RECT& slider = C().SliderMicVolume->GetPos();
  // The point counts from the control's own corner, three quarters along its width, which is why a
  // value above 60 is expected.
  uitest::ClickAt(C().SliderMicVolume, POINT{(slider.right - slider.left) * 3 / 4, (slider.bottom - slider.top) / 2});
  uitest::PumpPending();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], C().SliderMicVolume->GetValue());
  EXPECT_GT(calls[0], 60);
}

// The speaker is asked on a worker when the window first shows: a volume the student sets
// before it answers is the one kept.
TEST_F(ClassCommandsTest, AVolumeSetBeforeTheSpeakerAnswersIsKept) {
  CloseNotices();
  m_window->DestroyWindow();
  std::promise<void> answer;
  // A std::function has to be copyable and the worker takes a copy of it, so the lambda holds a
  // shared_future; a plain future could not be copied.
  std::shared_future<void> answered = answer.get_future().share();
  // Written on the worker thread and read by the test's own, hence atomic.
  std::atomic<bool> asked{false};
  m_window = std::make_unique<ClassStudentDlg>();
  // Put in place before Create, because the window copies the function for its worker when it
  // starts. Values other than -1 return at once, so the mute click does not hang on the test's own
  // thread.
  m_window->Commands().speakerVolume = [answered, &asked](int value) {
    if (value != -1)
      return value;
    asked = true;
    answered.wait();
    return 40;
  };
  ASSERT_TRUE(m_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  m_window->ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil([&asked] { return asked.load(); }));
  Click(C().btnMicNoVolume);
  EXPECT_EQ(C().SliderMicVolume->GetValue(), 0);
  answer.set_value();
  ASSERT_TRUE(uitest::PumpUntil([this] { return NewLog().find("the speaker's volume arrived") != std::string::npos; }));
  EXPECT_EQ(C().SliderMicVolume->GetValue(), 0);
  EXPECT_EQ(C().btnMicNoVolume->GetNormalImage(), L"speaker_muted_normal.png");
}

// Voice input is refused at first because voice mode is off. After the two events the input
// already stands on voice without a click, so the next click asks for text and is refused while
// the chat is off, then allowed once it is on again. A refusal must leave the option as it was.
TEST_F(ClassCommandsTest, VoiceInputNeedsVoiceModeAndTextInputNeedsChat) {
  Click(C().btnSwitchMp3);
  EXPECT_FALSE(C().btnSwitchMp3->IsSelected());
  EXPECT_EQ(Notice(), L"语音消息已关闭!");
  CloseNotices();

  MsgPayload on;
  on.i0 = 1;
  Event(41, on);
  MsgPayload chatOff;
  Event(23, chatOff);
  Click(C().btnSwitchMp3);  // back to text while chat is off: refused
  EXPECT_TRUE(C().btnSwitchMp3->IsSelected());
  EXPECT_TRUE(C().btnSendMp3->IsOwnVisible());
  EXPECT_EQ(Notice(), L"文本消息已关闭!");
  CloseNotices();

  chatOff.i0 = 1;
  Event(23, chatOff);
  Click(C().btnSwitchMp3);
  EXPECT_FALSE(C().btnSwitchMp3->IsSelected());
  EXPECT_TRUE(C().sendMsgEdt->IsOwnVisible());
  EXPECT_FALSE(C().btnSendMp3->IsOwnVisible());
}

// The random value differs from run to run, so only the beginning of the address is compared. The
// page already has a query, and the parameter is joined to it with an ampersand; the notice in the
// second half shows the address without it.
TEST_F(ClassCommandsTest, HelpOpensTheHelpPageWithARandomParameter) {
  std::string opened;
  W().Commands().openWebAddress = [&opened](const std::string& url) {
    opened = url;
    return true;
  };
  Click(C().btnHelp);
  EXPECT_EQ(opened.rfind("https://www.lumora.example/help/help-mirova.html?app=1&random=", 0), 0u) << opened;
  EXPECT_EQ(Notice(), L"");

  // Without a browser the student gets the address to open elsewhere.
  W().Commands().openWebAddress = [](const std::string&) { return false; };
  Click(C().btnHelp);
  EXPECT_EQ(Notice(), L"无法打开浏览器，请手动访问帮助页面：https://www.lumora.example/help/help-mirova.html?app=1");
  CloseNotices();
}

TEST_F(ClassCommandsTest, TheUpdateButtonShowsWhatTheUpdateCheckFound) {
  Click(C().btnSoftwareUpdate);
  // The test has no access to the dialog object, so it finds the window by its class name and the
  // label inside it by control name.
  HWND about = CWindowWnd::FindWindow(L"CAboutAppDlg");
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return CWindowWnd::FromHandle(about)->IsVisible(); }));
  auto* dialog = static_cast<WindowImplBase*>(CWindowWnd::FromHandle(about));
  EXPECT_EQ(dialog->FindControl(L"labVerInfo")->GetText(), L"获取远程版本失败!");  // no check has answered
  dialog->Close();
}

// The first click only opens the device test; the hand goes up when its return button is clicked,
// which also closes the dialog and starts the countdown at 45. With the countdown running, the
// same button takes the hand down.
TEST_F(ClassCommandsTest, HandUpGoesThroughTheDeviceTestAndCanBeCancelled) {
  // Both device lists are replaced, so the result does not depend on the hardware of the machine:
  // no camera and one microphone are enough to ask for interaction.
  W().Commands().Devices().listCameras = [] { return std::vector<CaptureDevice>{}; };
  W().Commands().Devices().listMicrophones = [] { return std::vector<CaptureDevice>{{"mic0", "麦克风"}}; };
  Click(C().btnPubAVDev);
  CTestDeviceDlg* dialog = W().Commands().OpenedDeviceTest();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return dialog->IsVisible(); }));
  EXPECT_EQ(dialog->FindControl(L"btnReturn")->GetText(), L"发起互动");
  ASSERT_TRUE(uitest::Click(dialog->FindControl(L"btnReturn")));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !Room().calls.empty(); }));
  EXPECT_EQ(Room().calls, std::vector<std::string>{"hand up"});
  EXPECT_EQ(W().State().handUpCountdown, 45);
  EXPECT_EQ(W().Commands().OpenedDeviceTest(), nullptr);

  Click(C().btnPubAVDev);
  EXPECT_EQ(Room().calls, (std::vector<std::string>{"hand up", "hand down"}));
  EXPECT_EQ(W().State().handUpCountdown, 0);
  EXPECT_EQ(C().btnPubAVDev->GetText(), L"语音互动");
}

// An empty list gives the notice and no picker. With one microphone the picker opens, and
// VoiceMicrophone returns the id "mic0", not the name shown to the student.
TEST_F(ClassCommandsTest, MicrophoneButtonNeedsAMicrophone) {
  W().Commands().Devices().listMicrophones = [] { return std::vector<CaptureDevice>{}; };
  Click(C().btnRecMic);
  EXPECT_EQ(Notice(), L"未检测到麦克风!");
  EXPECT_EQ(CWindowWnd::FindWindow(L"CMicSelectDlg"), nullptr);
  CloseNotices();

  W().Commands().Devices().listMicrophones = [] { return std::vector<CaptureDevice>{{"mic0", "麦克风"}}; };
  Click(C().btnRecMic);
  HWND picker = CWindowWnd::FindWindow(L"CMicSelectDlg");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(W().Commands().VoiceMicrophone(), "mic0");
  // Destroyed by hand, so that no picker window is left over for a later search by class name.
  CWindowWnd::FromHandle(picker)->DestroyWindow();
}

// The event names the devices and the choice is stored as a position: the second microphone in the
// list gives 1. The default of -1 passed to GetInt makes a setting that was not saved fail the
// check.
TEST_F(ClassCommandsTest, RemoteDeviceSwitchSavesTheNamedDevices) {
  CDeviceChoice& devices = W().Commands().Devices();
  devices.listCameras = [] { return std::vector<CaptureDevice>{{"/dev/video0", "USB Camera"}}; };
  devices.listMicrophones = [] { return std::vector<CaptureDevice>{{"a", "麦克风 A"}, {"b", "麦克风 B"}}; };
  // Fills the choice from the replaced lists first, so the names in the event can be found.
  devices.Enumerate();
  MsgPayload command;
  command.i0 = 8;
  command.s0 = "USB Camera";
  command.s1 = "麦克风 B";
  Event(37, command);
  EXPECT_EQ(devices.microphone, 1);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mic, -1), 1);
  EXPECT_NE(NewLog().find("remote switch media device. video:USB Camera, audio:麦克风 B"), std::string::npos);
}

}  // namespace
