/*
 * Runs the student's classroom window and connects its controls, timers and messages to the helper
 * objects that do the work. InitWindow looks up the controls, hides what a fresh class does not
 * show, and starts the login and the services. After that Notify routes control events,
 * MessageHandler passes the application's messages to the helpers, and HandleMessage deals with
 * system, tray and menu messages. State that several of them need, such as countdowns and ticks,
 * is kept in m_state. Both ways out, ending the program and switching the account, go through
 * LeaveClass.
 */
#include "ClassStudentDlg.h"

#include "AppPaths.h"
#include "CButtonUI.h"
#include "CClassControlFactory.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CLogFile.h"
#include "CMediaLib.h"
#include "CMenuWnd.h"
#include "CPlayerWdg.h"
#include "CMessageWnd.h"
#include "COptionUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTextUI.h"
#include "CTrayIcon.h"
#include "CUserListCtrl.h"
#include "CUserData.h"
#include "CWaitLoading.h"
#include "DownFile.h"
#include "LaunchUpdater.h"
#include "ParserPubTopMsg.h"
#include "PeloraApi.h"
#include "ServerEnvironment.h"
#include "TextConv.h"
#include "UpdateChecker.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

constexpr wchar_t kCaption[] = L"Lumora 直播课堂";
constexpr int kTopMessageLineHeight = 28;
constexpr long kLoneTipLeft = 78;
// What the chat tab keeps on a low window: four one-line messages (name line and text) and
// the row below them.
constexpr long kChatTabMinHeight = 4 * 48 + 30;
// The smallest the column's picture shrinks to.
constexpr long kColumnPictureMinHeight = 80;
// Milliseconds the record button stays disabled after an accepted voice message; OnClassTimer ends
// the pause.
constexpr DWORD kSendMp3Pause = 4000;
constexpr int kMusicFrames = 20;
constexpr int kVoiceFrames = 4;
constexpr DWORD kVoiceFrameMs = 600;
constexpr int kAudioGraphs = 7;

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t ToInt64(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::wstring Two(unsigned n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

void LogUserService(int level, const char* tag, const char* text) { TheLog().Write(level, tag, "%s", text); }

}  // namespace

ClassStudentDlg::ClassStudentDlg()
    : m_dialogs(*this), m_commands(*this), m_events(*this), m_documents(*this), m_classCommands(*this),
      m_roomEvents(*this), m_voice(*this), m_chat(*this), m_media(*this), m_attendance(Now()), m_schedule(*this) {
  // The event handlers are registered in the body, when the helpers have been constructed. The
  // documents and the schedule register later, in InitWindow.
  m_dialogs.RegisterRows(m_events);
  m_roomEvents.Register(m_events);
  m_chat.Register(m_events);
  m_media.Register(m_events);
}

ClassStudentDlg::~ClassStudentDlg() {
  // Clears the handle only if it is still this window's, so that a window set since then keeps its
  // place.
  if (CData::Instance().GetWindow() == GetHWND())
    CData::Instance().SetWindow(nullptr);
  // Results still on their way are dropped: the window no longer handles them.
  CUserData::Instance().SetService(nullptr);
  // Comes after the service has been taken out of CUserData, which then no longer refers to what
  // is released here.
  ReleaseUserlib(&m_pelora);
}

CControlUI* ClassStudentDlg::CreateControl(const std::wstring& className) {
  return CClassControlFactory::Create(className);
}

void ClassStudentDlg::InitWindow() {
  // Must come first: the rest of the setup works through the controls found here.
  m_controls.Find(GetPaintManagerUI());
  CClassControls& c = m_controls;
  for (CControlUI* hidden :
       {static_cast<CControlUI*>(c.btnRecvPresent), static_cast<CControlUI*>(c.labPresentNum),
        static_cast<CControlUI*>(c.btnPlayMusic), static_cast<CControlUI*>(c.createWhiteBoardLayout),
        static_cast<CControlUI*>(c.btnSwitchWhiteboard), c.toolbarCtrl, static_cast<CControlUI*>(c.btnReturnSelect),
        static_cast<CControlUI*>(c.btnChooseTest), static_cast<CControlUI*>(c.expandDocLayout),
        static_cast<CControlUI*>(c.btnCloseSearch), static_cast<CControlUI*>(c.btnPlay),
        static_cast<CControlUI*>(c.teacherVideoInteractLayout), static_cast<CControlUI*>(c.teacherAudioInteractLayout),
        static_cast<CControlUI*>(c.teacherCallOutLayout), static_cast<CControlUI*>(c.fullscreenPageCtrlLayout),
        static_cast<CControlUI*>(c.lblChatCount), static_cast<CControlUI*>(c.lblQustionCount),
        static_cast<CControlUI*>(c.layoutPlayControl), static_cast<CControlUI*>(c.searchUserList)})
    hidden->SetVisible(false);
  c.btnPlayMusic->SetEnabled(false);
  m_documents.Register(m_events);
  m_media.AttachPlayers();

  // The loading animation covers the whiteboard area while the room is being entered.
  m_loading = new CWaitLoading;
  m_loading->SetName(L"ctrlWaitLoading");
  m_loading->SetFloat(true);
  m_loading->SetFollowParent(true);
  m_loading->SetVisible(false);
  c.wbParLayout->Add(m_loading);

  CData& data = CData::Instance();
  // The handle is in place before LoginClass runs.
  data.SetWindow(GetHWND());
  bool classGiven = !data.GetClassId().empty();
  if (classGiven)
    data.LoginClass();
  CreateUserService();
  m_schedule.Start(m_events);

  // The column's parts change size with the window and when interaction areas come and go.
  for (CControlUI* part : {static_cast<CControlUI*>(c.rightLayout), static_cast<CControlUI*>(c.chatLayout)})
    part->OnSize += [this](CControlUI&) {
      FitRightColumn();
      return true;
    };
  m_voice.Attach();
  c.btnNetworkSwitch->OnSize += [this](CControlUI&) {
    PlaceSwitchTip();
    return true;
  };
  SetCaption(kCaption);
  SetIcon(L"logo.png");
  CreateTray();
  DownloadClassControlFile();
  m_snapshots.StartFromEnvironment(*this);
  // Without a class the login window comes first; entering a class starts the clock.
  if (classGiven)
    m_state.loginStartTick = GetTickCount();
}

void ClassStudentDlg::CreateUserService() {
  CData& data = CData::Instance();
  int environment = GetServerEnvironment();
  m_pelora = CreateUserlib(GetDataFolder().c_str(), GetHWND(), environment,
                           CDeploySettings::Get().AccountBase(environment).c_str(), LogUserService);
  CUserData::Instance().SetService(m_pelora);
  // The ids are read each time the function is called, so they are those of the class and account
  // of that moment. The captured reference names the CData instance itself and outlives this
  // method.
  m_attendance.SetService(m_pelora, [&data] {
    return CAttendanceReporter::Ids{ToInt64(data.GetUserId()), ToInt64(data.GetClassId()), data.GetSeparator()};
  });
}

// Asks for the file without waiting; the result is reported to this window as WM_MAIN_COMMAND with
// kClassControlFile.
void ClassStudentDlg::DownloadClassControlFile() {
  std::string url = CDeploySettings::Get().ServiceAddress(GetServerEnvironment(), kServiceClassCtrl);
  if (!DownFile(url, GetHWND(), WM_MAIN_COMMAND, CMainCommandHandler::kClassControlFile, "", kControlFileLimits))
    TheLog().Write(2, "ClassStudentDlg::InitWindow", "no class control file address");
}

void ClassStudentDlg::CreateTray() {
  if (!CTrayIcon::IsAvailable()) {
    TheLog().Write(1, "ClassStudentDlg::InitWindow", "the desktop has no tray: no tray icon");
    return;
  }
  m_tray = std::make_unique<CTrayIcon>();
  if (!m_tray->Create(GetHWND(), L"logo.png", kCaption)) {
    // Dropped again on failure, so that m_tray is set only while an icon exists. The window works
    // without one.
    m_tray.reset();
    return;
  }
  m_tray->Show(true);
}

// The chat sees each notification first. The class commands come next, except for clicks: those
// pass through OnClick, which asks the window's own buttons, the dialogs and the documents before
// them.
void ClassStudentDlg::Notify(TNotifyUI& msg) {
  if (m_chat.Notify(msg) || (msg.sType != L"click" && m_classCommands.Notify(msg)))
    return;
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"timer") {
    if (msg.pSender == m_controls.ctrlClassState && msg.wParam == kClassTimer)
      OnClassTimer();
    else if (msg.pSender == m_controls.btnPlayMusic && msg.wParam == kMusicTimer)
      OnMusicTimer();
  } else if (msg.sType == L"click") {
    OnClick(msg);
  }
}

void ClassStudentDlg::OnWindowInit() {
  CPaintManagerUI& pm = GetPaintManagerUI();
  // Each timer belongs to a control, and Notify tells them apart by that sender together with the
  // timer id.
  pm.SetTimer(m_controls.ctrlClassState, kClassTimer, kClassTimerMs);
  pm.SetTimer(m_controls.btnPlayMusic, kMusicTimer, kMusicTimerMs);
}

void ClassStudentDlg::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (sender == m_controls.btnClose) {
    if (!CMessageWnd::Ask(GetHWND(), L"您确定要退出直播吗?", L"退出", L"取消", [this] { EndProgram(); }))
      EndProgram();  // no confirmation to be had: the close button still closes
  } else if (sender == m_controls.btnMax) {
    ToggleMaximised();
  } else if (sender == m_controls.btnMin) {
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (sender == m_controls.btnHideTopMsg) {
    // Flips between folded and unfolded; UpdateTopMsgButton then sets the height and the picture
    // to match.
    m_state.topMessageFlags ^= CClassWindowState::kTopMessageExpanded;
    UpdateTopMsgButton();
  } else {
    if (!m_dialogs.OnClick(sender) && !m_documents.OnClick(sender))
      m_classCommands.OnClick(msg);
  }
}

void ClassStudentDlg::ToggleMaximised() {
  // Read before the dispatch, which changes it; the new state is its opposite.
  bool maximised = IsMaximized();
  Dispatch(WM_SYSCOMMAND, maximised ? SC_RESTORE : SC_MAXIMIZE, 0);
  ShowMaximisedState(!maximised);
}

void ClassStudentDlg::ShowMaximisedState(bool maximised) {
  // The pictures show what a click does next, however the window was maximised.
  m_controls.btnMax->SetNormalImage(maximised ? L"restore_normal.png" : L"max_normal.png");
  m_controls.btnMax->SetHotImage(maximised ? L"restore_over.png" : L"max_over.png");
  m_controls.btnMax->SetPushedImage(maximised ? L"restore_down.png" : L"max_down.png");
  m_controls.btnMax->SetToolTip(maximised ? L"还原" : L"最大化");
}

// The window's regular housekeeping. Things that need a slower pace or a certain moment count
// m_state.classTicks, and waits measured in milliseconds are compared with GetTickCount, so they
// end at the first tick after they are due.
void ClassStudentDlg::OnClassTimer() {
  ++m_state.classTicks;
  // The countdown moves at half the timer's rate.
  if (m_state.classTicks % 2 == 0)
    CountDownHandUp();
  BlinkClassState();
  PlaceSwitchTip();
  const std::string& state = CData::Instance().GetClassState();
  m_attendance.Tick(Now(), state == "1");
  // A stored tick of 0 means the button is not paused. The unsigned difference stays right when
  // the tick counter wraps.
  if (m_state.sendMp3DisabledTick && GetTickCount() - m_state.sendMp3DisabledTick >= kSendMp3Pause) {
    m_state.sendMp3DisabledTick = 0;
    m_controls.btnSendMp3->SetEnabled(true);
  }
  m_voice.CheckLength();
  CheckLoginTimeout();
}

// A count of 0 means no hand is up. Starting from 3, the button shows 2, then 1, and the third
// call lowers the hand and restores the label. The label is restored even if the room has gone.
void ClassStudentDlg::CountDownHandUp() {
  if (m_state.handUpCountdown <= 0)
    return;
  if (--m_state.handUpCountdown > 0) {
    m_controls.btnPubAVDev->SetText(L"取消互动(" + std::to_wstring(m_state.handUpCountdown) + L")");
    return;
  }
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->HandUp(false);
  m_controls.btnPubAVDev->SetText(L"语音互动");
}

void ClassStudentDlg::BlinkClassState() {
  bool live = CData::Instance().GetClassState() == "1";
  // Lit on odd ticks of a live class; in any other state the unlit picture stays.
  bool lit = live && m_state.classTicks % 2 == 1;
  m_controls.ctrlClassState->SetBkImage(lit ? L"class_state_1.png" : L"class_state_0.png");
}

void ClassStudentDlg::PlaceSwitchTip() {
  unsigned tick = m_state.classTicks;
  // The tip appears by itself in two spans of class ticks, 31 to 39 and 361 to 371, but not while
  // the loading animation is visible.
  bool due = (tick >= 31 && tick <= 39) || (tick >= 361 && tick <= 371);
  bool show = due && !m_loading->IsVisible();
  if (show) {
    const RECT& button = m_controls.btnNetworkSwitch->GetPos();
    long width = m_controls.switchTip->GetFixedWidth(), height = m_controls.switchTip->GetFixedHeight();
    // Below the button, its arrow under the button's centre.
    long left = (button.left + button.right) / 2 + 23 - width;
    m_controls.switchTip->SetFloatPos(RECT{left, button.bottom + 2, left + width, button.bottom + 2 + height});
  }
  // Visibility is set only on a change, since this runs at each class tick.
  if (show != m_controls.switchTip->IsOwnVisible())
    m_controls.switchTip->SetVisible(show);
}

void ClassStudentDlg::CheckLoginTimeout() {
  if (!m_state.loginStartTick || GetTickCount() - m_state.loginStartTick < kLoginTimeoutMs)
    return;
  // Cleared before the notice, so the timeout is announced once. ResetClassDisplay clears it as
  // well, so a class that was left does not time out.
  m_state.loginStartTick = 0;
  ShowNotice(L"进入课堂超时，退出后可重新点击按钮进入课堂。", 0, true, L"退出");
}

void ClassStudentDlg::OnMusicTimer() {
  ++m_state.musicTicks;
  CMediaLib* media = CData::Instance().GetMediaLib();
  bool playing = media && media->IsMusicPlaying();
  // Frames 0 to 19 while music plays, so tick 21 shows btn_playmusic_01.png; without music the
  // button rests on frame 00.
  unsigned frame = playing ? m_state.musicTicks % kMusicFrames : 0;
  m_controls.btnPlayMusic->SetNormalImage(L"btn_playmusic_" + Two(frame) + L".png");
  // What follows runs on even ticks, at half the rate of the button's animation.
  if (m_state.musicTicks % 2)
    return;
  if (m_controls.audioGraphCtrl->IsVisible()) {
    // The clock serves as a cheap source of variety. The remainder 0 stands for the picture
    // without a number in its name.
    unsigned graph = GetTickCount() % kAudioGraphs;
    m_controls.audioGraphCtrl->SetBkImage(graph ? L"audio_graph" + std::to_wstring(graph) + L".png"
                                                : std::wstring(L"audio_graph.png"));
  }
  // Also while the camera is on but no frame comes: the picture behind the video shows.
  if (!m_controls.playerTea->IsShowingVideo())
    ShowTeacherPlaceholder();
}

void ClassStudentDlg::ShowTeacherPlaceholder() {
  std::wstring picture;
  switch (CData::Instance().GetLiveMode()) {
    case 1:
      picture = L"teacher.jpg";
      break;
    case 2:
      // The picture changes with the clock and not with a counter: at 3000 ms, 3000 / 600 is 5 and
      // 5 % 4 is 1, so voice_1.png shows.
      picture = L"voice_" + std::to_wstring(GetTickCount() / kVoiceFrameMs % kVoiceFrames) + L".png";
      break;
    case 3:
      picture = L"deskbk.jpg";
      break;
    default:
      // Any other mode keeps the picture that is already set.
      return;
  }
  // Decoded on a worker before the paint that shows it: a JPEG's first decode also loads
  // Qt's JPEG plugin, some milliseconds on the window's thread.
  GetPaintManagerUI().DecodeImageAhead(picture);
  m_controls.playerTea->SetBkImage(picture);
}

// Keeps one open box for each pair of text and endsProgram, so a repeated notice does not pile up
// boxes. A repeat raises the open box and returns its handle; the new closing time and button text
// are not applied. Because endsProgram is part of the key, a plain box with the same text never
// stands in for one that has to end the program.
HWND ClassStudentDlg::ShowNotice(const std::wstring& text, int autoCloseSeconds, bool endsProgram,
                                 const std::wstring& okText) {
  // Window handles are never reused: one that finds no window belongs to a closed box.
  for (auto it = m_notices.begin(); it != m_notices.end();)
    it = CWindowWnd::FromHandle(it->second) ? std::next(it) : m_notices.erase(it);
  auto open = m_notices.find({text, endsProgram});
  if (open != m_notices.end()) {
    CWindowWnd::FromHandle(open->second)->BringToFront();
    return open->second;
  }
  CMessageWnd::Callback done;
  if (endsProgram)
    done = [this](int, std::uintptr_t) { EndProgram(); };
  HWND box = CMessageWnd::Notify(GetHWND(), text, autoCloseSeconds, std::move(done), okText);
  if (box)
    m_notices[{text, endsProgram}] = box;
  // Without its skin no box can be shown; a box that would end the program ends it now,
  // so the student is never left in a class that cannot go on.
  if (!box && endsProgram)
    EndProgram();
  return box;
}

// Passes the application's own messages to the helper in charge. A message not marked as handled
// goes on to the usual handling, which is why the key handler reports whether it used the key.
LRESULT ClassStudentDlg::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  switch (uMsg) {
    case WM_KEYDOWN:
      bHandled = m_commands.OnKeyDown(wParam);
      return 0;
    case WM_MAIN_COMMAND:
      m_commands.OnMainCommand(wParam, reinterpret_cast<const MsgPayload*>(lParam));
      bHandled = true;
      return 0;
    case WM_VIDEO_AREA_CHANGED:
      // The null check comes before the dereference; without a rectangle the message counts as not
      // handled.
      bHandled = lParam && m_media.OnVideoArea(wParam, *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DOWNLOAD_IGNORED:
      // The result of a download nobody waits for: taken here and dropped.
      bHandled = true;
      return 0;
    case WM_VOICE_UPLOADED:
      m_commands.OnVoiceUploaded(reinterpret_cast<const MsgPayload*>(lParam));
      bHandled = true;
      return 0;
    case WM_CLASS_COMMAND:
      m_events.OnClassCommand(wParam, reinterpret_cast<MsgPayload*>(lParam));
      bHandled = true;
      return 0;
    case WM_VOICE_RECORDED:
      m_voice.OnRecorded();
      bHandled = true;
      return 0;
    case WM_MIC_LEVEL:
      m_commands.OnMicLevel(wParam, lParam);
      bHandled = true;
      return 0;
    case WM_USER_COMMAND:
      m_events.OnUserCommand(wParam, reinterpret_cast<UserPayload*>(lParam));
      bHandled = true;
      return 0;
    case WM_BUILD_CLASS_LIST:
      m_schedule.BuildClassList();
      bHandled = true;
      return 0;
    case WM_SPEAKER_VOLUME:
      m_classCommands.OnSpeakerVolumeRead(static_cast<int>(wParam));
      bHandled = true;
      return 0;
    default:
      return 0;
  }
}

// Sees messages before the base class. Cases that end in break still get the base handling, while
// tray, menu and snapshot messages stop here.
LRESULT ClassStudentDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_MAXIMIZE)
        TheLog().Write(1, "ClassStudentDlg::HandleMessage", "window maximised");
      // Closing is leaving: the window goes with the default handling right after. The
      // close that LeaveClass posts finds the class already left.
      if ((wParam & 0xFFF0) == SC_CLOSE && !m_exited)
        EndProgram(false);
      break;
    case WM_SIZE:
      // A size message can come before the controls have been found. Minimising is left out so
      // that the button keeps the state the window returns to.
      if (m_controls.btnMax && wParam != SIZE_MINIMIZED)
        ShowMaximisedState(wParam == SIZE_MAXIMIZED);
      break;
    case WM_TRAY_NOTIFY:
      OnTrayNotify(lParam);
      return 0;
    case WM_MENU_COMMAND:
      OnMenuCommand(wParam);
      return 0;
    case WM_PAINT:
      if (!m_painted) {
        m_painted = true;
        TheLog().Write(1, "ClassStudentDlg::HandleMessage", "window first painted");
      }
      break;
    case WM_TIMER:
      // Timers with other ids go on to the base class.
      if (wParam == CWindowSnapshots::kTimerId) {
        m_snapshots.Take(*this);
        return 0;
      }
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void ClassStudentDlg::OnTrayNotify(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDOWN) {
    m_schedule.RaiseOnTrayClick();
  } else if (mouseMessage == WM_RBUTTONDOWN) {
    CMenuWnd::Show(GetHWND(), L"TrayMenu.xml", GetCursorPos(), CMenuWnd::Anchor::BottomRight);
  }
}

// Commands 102 and 103 act on this window; the rest belong to the schedule.
void ClassStudentDlg::OnMenuCommand(WPARAM command) {
  switch (command) {
    case 102:
      SwitchAccount();
      break;
    case 103:
      EndProgram();
      break;
    default:
      m_schedule.ForwardMenuCommand(command);
      break;
  }
}

void ClassStudentDlg::SwitchAccount() {
  // The window is hidden and not closed, and m_exited stays false, so the program can still be
  // ended normally later.
  LeaveClass(false);
  // Another account may enter another class.
  CData::Instance().ForgetLaunch();
  ShowWindow(false);
  m_schedule.SwitchAccount();
}

void ClassStudentDlg::EndProgram(bool closeWindow) {
  if (m_exited)
    return;
  // Set before LeaveClass, so that a further request to end, including the posted close, finds the
  // work done and does not log out twice.
  m_exited = true;
  LeaveClass(closeWindow);
  CData::Instance().Exit();
}

// Takes back what a running class put on the screen: interaction boxes, dialogs, the hand-up
// countdown, the login timeout and the loading animation. It relies on InitWindow having created
// m_loading.
void ClassStudentDlg::ResetClassDisplay() {
  CClassControls& c = m_controls;
  c.teacherVideoInteractLayout->SetVisible(false);
  c.teacherAudioInteractLayout->SetVisible(false);
  c.teacherCallOutLayout->SetVisible(false);
  m_dialogs.CloseAll();
  m_state.interaction = 0;
  m_state.onStage = false;
  m_state.handUpCountdown = 0;
  m_state.loginStartTick = 0;
  m_loading->Stop();
  c.btnPubAVDev->SetText(L"语音互动");
  m_classCommands.CloseDeviceTest();
}

void ClassStudentDlg::LeaveClass(bool closeWindow) {
  ResetClassDisplay();
  ShowTeacherVideo(false);
  CData::Instance().Logout();
  m_documents.Reset(true);
  m_controls.lblClassTitle->SetText(L"");
  // Leaving a class is the moment for an update: the updater is started if this program is older
  // than the latest version known. There may be no checker.
  std::shared_ptr<UpdateChecker> checker = CData::Instance().GetUpdateChecker();
  if (checker && checker->IsOlderThanLatest())
    StartUpdater(GetProgramFolder());
  if (closeWindow)
    PostMessage(GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ClassStudentDlg::AppendChatLine(const std::wstring& markup) { m_chat.AppendLine(markup); }

void ClassStudentDlg::AppendChatText(const std::string& text) { m_chat.AppendText(text); }

void ClassStudentDlg::ShowTeacherVideo(bool show) {
  m_state.teacherVideoShown = show;
  m_media.ShowTeacherVideo(show);
  // Shows the placeholder at once; otherwise the area would wait for the next music timer tick
  // that refreshes it.
  if (!show)
    ShowTeacherPlaceholder();
}

void ClassStudentDlg::ShowStudentVideo(bool show) {
  m_media.ShowStudentVideo(show);
  // The student's box includes a picture only while his video is visible, so the column has to be
  // divided anew.
  FitRightColumn();
}

void ClassStudentDlg::ShowMsgTip(bool show) {
  m_controls.btnMsgTip->SetVisible(show);
  // The tip takes width from the announcement, which may now need more lines or fewer.
  UpdateTopMsgButton();
}

void ClassStudentDlg::OpenDiagnostics() {
  TheLog().Write(1, "ClassStudentDlg::OpenDiagnostics", "diagnostics asked for");
  m_dialogs.OpenDiagnostics();
}

// Swaps the teacher's video and the whiteboard between the column and the large area. With a
// shared desktop the video gets the large area and the board moves into the column.
void ClassStudentDlg::SwitchLayout(bool desktop) {
  if (desktop == m_state.desktopLayout)
    return;
  m_state.desktopLayout = desktop;
  CClassControls& c = m_controls;
  c.btnSwitchDesk->SetText(desktop ? L"切换白板" : L"切换视频");
  CContainerUI* videoHome = desktop ? c.wbParLayout : c.teacherLayout;
  CContainerUI* boardHome = desktop ? c.teacherLayout : c.wbParLayout;
  CContainerUI* videoParent = static_cast<CContainerUI*>(c.playerTea->GetParent());
  CContainerUI* boardParent = static_cast<CContainerUI*>(c.whiteBoardLayout->GetParent());
  // Both are taken out before either is put in. They are added again below, so the removal must
  // leave them alive.
  videoParent->Remove(c.playerTea, true);
  boardParent->Remove(c.whiteBoardLayout, true);
  // Index 0 matters: FitRightColumn takes the first item of teacherLayout as the column's picture,
  // whichever of the two it is.
  videoHome->AddAt(c.playerTea, 0);
  boardHome->AddAt(c.whiteBoardLayout, 0);
  // What leaves the column fills the board's place; what enters it is sized to the column.
  (desktop ? static_cast<CControlUI*>(c.playerTea) : c.whiteBoardLayout)->SetFixedHeight(0);
  // The teacher's video keeps its aspect: 16:9 for a shared desktop, 4:3 for a camera.
  c.playerTea->SetAspectRatio(desktop ? CPlayerWdg::kRatio16x9 : CPlayerWdg::kRatio4x3);
  FitRightColumn();
  GetPaintManagerUI().NeedUpdate();
}

// Divides the column's height between the teacher's picture, the student's picture and the chat.
// It starts from the natural heights, adds up what the visible parts need and takes any shortage
// from the pictures. A column 320 wide gives a picture of 240 at 4:3 or 180 at 16:9.
void ClassStudentDlg::FitRightColumn() {
  CClassControls& c = m_controls;
  CControlUI* picture = c.teacherLayout->GetItemAt(0);
  CControlUI* teacherRow = c.teacherLayout->GetItemAt(1);
  CControlUI* studentRow = c.teacherVideoInteractLayout->GetItemAt(1);
  if (!picture || !teacherRow || !studentRow)
    return;
  // The column's picture keeps its aspect: 4:3 for the teacher's camera, 16:9 for the board.
  long width = c.rightLayout->GetFixedWidth();
  long natural = m_state.desktopLayout ? width * 9 / 16 : width * 3 / 4;
  // Without the student's camera his box is only his name: no empty picture.
  bool studentPicture = c.playerStudent->IsOwnVisible();
  long studentNatural = studentPicture ? width * 3 / 4 : 0;
  long teacherHeight = natural, studentHeight = studentNatural;
  bool student = c.teacherVideoInteractLayout->IsVisible();
  // Before the first layout the column has no height, and with the chat hidden there is nothing to
  // protect; the natural heights then stand.
  if (c.chatLayout->IsVisible() && c.rightLayout->GetHeight() > 0) {
    // On a low window the videos yield first (the teacher's, then the student's), so that
    // the chat still shows a few messages.
    long needed = kChatTabMinHeight + teacherRow->GetFixedHeight() + natural;
    int shown = 0;
    for (int i = 0; i < c.rightLayout->GetCount(); ++i) {
      CControlUI* part = c.rightLayout->GetItemAt(i);
      // Hidden and floating parts take no room in the column, so they add neither height nor a
      // gap.
      if (!part->IsVisible() || part->IsFloat())
        continue;
      ++shown;
      if (part == c.teacherVideoInteractLayout)
        needed += studentNatural + studentRow->GetFixedHeight();
      else if (part != c.teacherLayout && part != c.chatLayout)
        needed += part->GetFixedHeight();
    }
    // One gap fewer than there are parts; the max keeps an empty column from giving a negative
    // sum.
    needed += c.rightLayout->GetChildPadding() * std::max(0, shown - 1);
    for (int i = 0; i < c.chatLayout->GetCount(); ++i) {
      CControlUI* part = c.chatLayout->GetItemAt(i);
      if (part->IsVisible() && !part->IsFloat())
        needed += part->GetPadding().top + part->GetFixedHeight() + part->GetPadding().bottom;
    }
    long deficit = std::max(0L, needed - c.rightLayout->GetHeight());
    // Example with both pictures 240 high and 200 missing: the teacher's gives 160 and stops at
    // 80, and the student's gives the other 40 and stays at 200. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow; a picture of height
    // 0 gives nothing.
    long teacherGives = std::clamp(deficit, 0L, std::max(0L, natural - kColumnPictureMinHeight));
    teacherHeight -= teacherGives;
    if (student)
      studentHeight -= std::clamp(deficit - teacherGives, 0L, std::max(0L, studentNatural - kColumnPictureMinHeight));
  }
  // Each holder gets its picture's height plus the fixed row beneath it.
  SetHeights(picture, c.teacherLayout, teacherHeight + teacherRow->GetFixedHeight(), teacherHeight);
  SetHeights(c.playerStudent, c.teacherVideoInteractLayout, studentHeight + studentRow->GetFixedHeight(), studentHeight);
}

void ClassStudentDlg::SetHeights(CControlUI* picture, CControlUI* holder, long holderHeight, long pictureHeight) {
  // Unchanged heights ask for no layout: this runs from a size handler.
  if (picture->GetFixedHeight() != pictureHeight)
    picture->SetFixedHeight(pictureHeight);
  if (holder->GetFixedHeight() != holderHeight)
    holder->SetFixedHeight(holderHeight);
}

void ClassStudentDlg::SetTopMessage(const std::string& textFlow) {
  // Text that yields no markup counts as no message, like empty text.
  std::string markup = textFlow.empty() ? std::string() : ParserPubTopMsg(textFlow);
  CTextUI* bar = m_controls.putTopMsg;
  if (markup.empty()) {
    m_state.topMessageFlags = 0;
    bar->SetText(L"");
  } else {
    bar->SetText(Utf8ToWide(markup));
    // Assigned, not added, so a new message starts folded even if the last one was unfolded.
    m_state.topMessageFlags = CClassWindowState::kTopMessagePresent;
  }
  UpdateTopMsgButton();
}

// Works out the whole announcement row from the flags, the tip and the width at hand: whether the
// text fits one line, the row's height and the fold button. Callers change a flag or the tip and
// then call this.
void ClassStudentDlg::UpdateTopMsgButton() {
  CTextUI* bar = m_controls.putTopMsg;
  auto* host = static_cast<CControlUI*>(bar->GetParent());
  unsigned& flags = m_state.topMessageFlags;
  bool present = flags & CClassWindowState::kTopMessagePresent;
  CButtonUI* tip = m_controls.btnMsgTip;
  // Before the first layout the host has no width, so 300 stands in for measuring.
  long width = host->GetWidth() > 0 ? host->GetWidth() : 300;
  if (tip->IsOwnVisible())
    width -= tip->GetFixedWidth() + tip->GetPadding().right;
  // The fold button takes its room whenever it may show, so that showing it never makes the
  // text longer than it was measured.
  CButtonUI* fold = m_controls.btnHideTopMsg;
  if (present)
    width -= fold->GetFixedWidth();
  bar->SetTextPadding(RECT{5, 5, 5, 3});
  // Switched on for measuring, so that cy is the height of the wrapped text; the real setting
  // follows once the fold state is known.
  bar->SetMultiLine(true);
  long whole = present ? bar->MeasureText(width).cy : 0;
  // Decided afresh on each call, as another width can wrap the same text differently. With a line
  // height of 28, a text measured at 50 is long, and one at 28 is not.
  if (whole > kTopMessageLineHeight)
    flags |= CClassWindowState::kTopMessageLong;
  else
    flags &= ~CClassWindowState::kTopMessageLong;
  bool expanded = flags & CClassWindowState::kTopMessageExpanded;
  bar->SetMultiLine(expanded);
  bar->SetVisible(present);
  // A height of 0 would mean "share the free space": without a message or tip the row is hidden.
  host->SetVisible(present || tip->IsOwnVisible());
  // The tip alone stands near the row's middle; beside the announcement it keeps to the end.
  RECT tipPadding = tip->GetPadding();
  long tipLeft = present ? 0 : kLoneTipLeft;
  if (tipPadding.left != tipLeft) {
    tipPadding.left = tipLeft;
    tip->SetPadding(tipPadding);
  }
  host->SetFixedHeight(expanded ? whole : kTopMessageLineHeight);
  // An unfolded text keeps its button even when it would fit one line, so it can still be folded.
  bool button = present && (expanded || (flags & CClassWindowState::kTopMessageLong));
  fold->SetNormalImage(expanded ? L"showTopMsg.png" : L"hideTopMsg.png");
  fold->SetVisible(button);
}
