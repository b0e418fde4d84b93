/*
 * Carries out the student's actions in the classroom window. OnClick matches the sender against
 * the window's controls and Notify handles changes of state; both tell the window whether the
 * message was taken. Results go to the room, the window's layouts or its notices, and times and
 * remembered values are kept in the tags of the buttons themselves. Tab changes run through
 * chatTab and come back as "tabselect", so OnTabSelected is the one place that updates the tab
 * options and counters. The speaker's first volume is read on a worker thread and returns as a
 * window message.
 */
#include "CClassCommands.h"

#include "CAboutAppDlg.h"
#include "CButtonUI.h"
#include "CContainerUI.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "CMicSelectDlg.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTestDeviceDlg.h"
#include "CWindowWnd.h"
#include "ChatListCtrl.h"
#include "CUserListCtrl.h"
#include "ClassStudentDlg.h"
#include "MemberRecord.h"
#include "OpenWebAddress.h"
#include "PubUtils.h"
#include "SpeakerVolume.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <ctime>
#include <vector>

namespace {
constexpr int kShortNoticeSeconds = 3;
constexpr int kRefusalSeconds = 2;
constexpr long kQuestionTabWidth = 70;
// Slider values 0 and 1 count as muted, both for the button's picture and for what a click on it
// does.
constexpr int kMutedBelow = 2;
constexpr SIZE kAboutSize{500, 350};
}  // namespace

CClassCommands::~CClassCommands() {
  // Destroying a joinable std::thread ends the program, so the destructor waits for the reader,
  // even if the speaker is slow to answer.
  if (m_volumeReader.joinable())
    m_volumeReader.join();
}

// The three functions can be replaced from outside. A different speakerVolume must be set before
// "windowinit", because the reader thread takes its copy there.
CClassCommands::CClassCommands(ClassStudentDlg& window)
    : now([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      speakerVolume([](int value) { return SpeakerVolume(value); }),
      openWebAddress(OpenWebAddress),
      m_window(window) {}

// Paired buttons share a branch, and the comparison with the expanding one gives the direction:
// btnContractChat passes false to ShowChat, btnExpandChat true.
bool CClassCommands::OnClick(TNotifyUI& msg) {
  CClassControls& c = m_window.Controls();
  CControlUI* sender = msg.pSender;
  if (sender == c.btnPraise)
    Praise();
  else if (sender == c.btnPubAVDev)
    ToggleHandUp();
  else if (sender == c.btnRecMic)
    ChooseMicrophone(sender);
  else if (sender == c.btnSwitchMp3)
    SwitchVoiceInput();
  else if (sender == c.btnSendChat)
    SendChat();
  else if (sender == c.btnContractChat || sender == c.btnExpandChat)
    ShowChat(sender == c.btnExpandChat);
  else if (sender == c.btnContractDoc || sender == c.btnExpandDoc)
    ShowDocuments(sender == c.btnExpandDoc);
  else if (sender == c.btnSwitchDesk)
    m_window.SwitchLayout(!m_window.State().desktopLayout);
  else if (sender == c.optChat || sender == c.lblChatCount)
    SelectTab(0);
  else if (sender == c.optQuestion || sender == c.lblQustionCount)
    SelectTab(1);
  else if (sender == c.optUserList || sender == c.lblUserCount)
    SelectTab(2);
  else if (sender == c.btnSearchUser)
    Search();
  else if (sender == c.btnCloseSearch)
    CloseSearch();
  else if (sender == c.btnMicNoVolume)
    ToggleMute();
  else if (sender == c.btnHelp)
    OpenHelp();
  else if (sender == c.btnSoftwareUpdate)
    ShowUpdateState();
  else
    // btnReturnSelect, btnPlayMusic, btnPlay, btnPause and btnStop do nothing.
    return sender == c.btnReturnSelect || sender == c.btnPlayMusic || sender == c.btnPlay || sender == c.btnPause ||
           sender == c.btnStop;
  return true;
}

bool CClassCommands::Notify(TNotifyUI& msg) {
  CClassControls& c = m_window.Controls();
  if (msg.sType == L"selectchanged" && msg.pSender == c.btnFullScreen) {
    SetFullScreen(c.btnFullScreen->IsSelected());
    return true;
  }
  if (msg.sType == L"valuechanged" && msg.pSender == c.SliderMicVolume) {
    // Cleared before anything else, so a reading that is still on its way cannot overwrite the
    // student's choice.
    m_volumeAwaited = false;
    speakerVolume(c.SliderMicVolume->GetValue());
    ShowSpeakerState();
    return true;
  }
  if (msg.sType == L"textchanged" && msg.pSender == c.editSearchUser) {
    // The search follows the typing; an emptied box shows everyone again.
    if (c.editSearchUser->GetText().empty())
      CloseSearch();
    else
      Search();
    return true;
  }
  if (msg.sType == L"tabselect" && msg.pSender == c.chatTab) {
    OnTabSelected(static_cast<int>(msg.wParam));
    return true;
  }
  if (msg.sType == L"windowinit") {
    ShowSpeakerState();
    ReadSpeakerVolume();
    return false;  // the window starts its timers too
  }
  // An "itemclick" is reported as taken although nothing is done for it.
  return msg.sType == L"itemclick";
}

// Shows the notice itself, so callers just return on true.
bool CClassCommands::Banned() {
  if (!CData::Instance().GetSelfMember().chatBanned)
    return false;
  m_window.ShowNotice(L"您已经被禁言!", kShortNoticeSeconds);
  return true;
}

void CClassCommands::Praise() {
  if (Banned())
    return;
  CButtonUI* button = m_window.Controls().btnPraise;
  std::int64_t time = now();
  // The tag holds the second of the last praise that went out; 0 means none yet.
  std::int64_t last = static_cast<std::int64_t>(button->GetTag());
  // With a praise at second 1000, a click at 1030 is refused and one at 1031 goes through.
  if (last && time - last < kPraisePauseSeconds) {
    m_window.AppendChatLine(L"*系统消息*: 亲，三十秒之内不可重复点赞哦~");
    return;
  }
  CData& data = CData::Instance();
  CClassRoom* room = data.GetRoom();
  const std::string& teacher = data.GetTeacher().userId;
  if (!room || data.GetTeacher().key.empty())
    return;
  // Set only once a room and a teacher are there, so a click that reached nobody starts no pause.
  button->SetTag(static_cast<std::uintptr_t>(time));
  room->Praise(teacher);
}

void CClassCommands::ToggleHandUp() {
  CClassWindowState& state = m_window.State();
  // A countdown of 1 or more means the hand is up. Raising it is left to the device test, opened
  // with 1; this method itself only takes the hand down.
  if (state.handUpCountdown < 1) {
    OpenDeviceTest(1);
    return;
  }
  state.handUpCountdown = 0;
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->HandUp(false);
  m_window.Controls().btnPubAVDev->SetText(L"语音互动");
}

CTestDeviceDlg* CClassCommands::OpenDeviceTest(int interaction) {
  if (CTestDeviceDlg* open = OpenedDeviceTest())
    return open;
  // The dialog is a window of its own, so both corners of the content area are turned from client
  // into screen coordinates.
  const RECT& content = m_window.Controls().contentLayout->GetPos();
  POINT topLeft = m_window.ClientToScreen(POINT{content.left, content.top});
  POINT bottomRight = m_window.ClientToScreen(POINT{content.right, content.bottom});
  CTestDeviceDlg* dialog = CTestDeviceDlg::Open(m_devices, m_window.GetHWND(), interaction,
                                                RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
  m_deviceTest = dialog ? dialog->GetHWND() : nullptr;
  return dialog;
}

CTestDeviceDlg* CClassCommands::OpenedDeviceTest() const {
  // Looked up by handle at each call because the dialog can close by itself; a window of another
  // type under that handle gives null through the cast.
  return dynamic_cast<CTestDeviceDlg*>(CWindowWnd::FromHandle(m_deviceTest));
}

void CClassCommands::CloseDeviceTest() {
  if (CTestDeviceDlg* dialog = OpenedDeviceTest()) {
    dialog->CloseTests();
    dialog->Close();
  }
  m_deviceTest = nullptr;
}

std::string CClassCommands::VoiceMicrophone() {
  // The microphones are listed afresh, so a device unplugged since the choice was made is not
  // taken from an old list.
  return CMicSelectDlg::SelectedMicrophone(m_devices.listMicrophones()).id;
}

void CClassCommands::ChooseMicrophone(CControlUI* button) {
  std::vector<CaptureDevice> microphones = m_devices.listMicrophones();
  if (microphones.empty()) {
    m_window.ShowNotice(L"未检测到麦克风!", kShortNoticeSeconds);
    return;
  }
  const RECT& pos = button->GetPos();
  // Anchored at the middle of the button's top edge: a button from 100 to 140 gives x 120.
  CMicSelectDlg::ShowAt(m_window.GetHWND(), m_window.ClientToScreen(POINT{(pos.left + pos.right) / 2, pos.top}),
                        std::move(microphones));
}

void CClassCommands::SwitchVoiceInput() {
  // The option flips its selection after this handler: preset the opposite of the outcome.
  CClassControls& c = m_window.Controls();
  CClassWindowState& state = m_window.State();
  // The state before the click: true means voice input is on and the student wants text back,
  // which needs chatEnabled; false means he wants voice, which needs voiceMode.
  bool voiceInput = c.btnSwitchMp3->IsSelected();
  bool allowed = voiceInput ? state.chatEnabled : state.voiceMode;
  if (!allowed) {
    // With voice on and text refused this sets false, and the flip that follows brings back true,
    // so the option looks unchanged.
    c.btnSwitchMp3->Selected(!voiceInput, false);
    m_window.ShowNotice(voiceInput ? L"文本消息已关闭!" : L"语音消息已关闭!", kRefusalSeconds);
    return;
  }
  c.sendMsgEdt->SetVisible(voiceInput);
  c.btnSendChat->SetVisible(voiceInput);
  c.btnSendMp3->SetVisible(!voiceInput);
}

void CClassCommands::SendChat() {
  if (Banned())
    return;
  CClassControls& c = m_window.Controls();
  // Comes before the check for an empty box, so the button leads to the chat tab even with nothing
  // typed.
  c.chatTab->SelectItem(0);
  CRichEditUI* input = c.sendMsgEdt;
  if (input->GetCharCount() == 0)
    return;
  std::int64_t time = now();
  std::int64_t last = static_cast<std::int64_t>(c.btnSendChat->GetTag());
  // The limit itself is still refused: after a message at second 1000, 1002 is too early and 1003
  // is accepted.
  if (last && time - last <= kSendPauseSeconds) {
    m_window.AppendChatLine(L"*系统消息*: 您发送的消息太频繁啦!");
    return;
  }
  // Set before the checks below, so a text refused for its length starts the pause too.
  c.btnSendChat->SetTag(static_cast<std::uintptr_t>(time));
  const std::string& code = CDeploySettings::Get().DiagnosticCode();
  // An empty code would be found in any text, hence the first test. The search comes before the
  // length check, so the code also works inside a long text.
  if (!code.empty() && WideToUtf8(input->GetText()).find(code) != std::string::npos) {
    m_window.OpenDiagnostics();
    input->Clear();
    return;
  }
  // Counts the input's entries, so an emoticon weighs as much as one character however long its
  // tag becomes.
  if (input->GetCharCount() > kMaxChatCharacters) {
    m_window.AppendChatLine(L"*系统消息*: 亲，您输入的文字太多啦!");
    return;
  }
  std::wstring text;
  // Rebuilds the text entry by entry, since GetText alone does not give the image tags the message
  // needs for its pictures.
  for (int i = 0; i < input->GetCharCount(); ++i) {
    const CRichEditUI::TChar& ch = input->GetCharAt(i);
    if (ch.picture.empty())
      text += ch.ch;
    else
      text += PubUtils::MakeFaceImgTag(ch.picture);
  }
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SendChat(PubUtils::MakeFlexText(WideToUtf8(text)), 0);
  input->Clear();
}

void CClassCommands::ShowChat(bool show) {
  CClassControls& c = m_window.Controls();
  c.chatLayout->SetVisible(show);
  c.expandChatLayout->SetVisible(!show);
}

void CClassCommands::ShowDocuments(bool show) {
  CClassControls& c = m_window.Controls();
  c.docLayout->SetVisible(show);
  c.expandDocLayout->SetVisible(!show);
  FollowTeacherVideo(show);
}

// Videos are switched along with the document column. The teacher's is touched only while his
// camera is on, the student's only while interaction is 2.
void CClassCommands::FollowTeacherVideo(bool visible) {
  if (CData::Instance().GetTeacher().cam)
    m_window.ShowTeacherVideo(visible);
  if (m_window.State().interaction == 2)
    m_window.ShowStudentVideo(visible);
}

// Only moves chatTab; OnTabSelected does the rest, so SendChat's own SelectItem gets the same
// treatment.
void CClassCommands::SelectTab(int tab) { m_window.Controls().chatTab->SelectItem(tab); }

void CClassCommands::OnTabSelected(int tab) {
  CClassControls& c = m_window.Controls();
  if (tab == 0) {
    c.optChat->Selected(true, false);
    c.chatAllMsg->ScrollToEnd();
    c.chatTeaMsg->ScrollToEnd();
  } else if (tab == 1) {
    c.optQuestion->Selected(true, false);
    c.chatAskMsg->ScrollToEnd();
    c.lblQustionCount->SetVisible(false);
    c.optQuestion->SetFixedWidth(kQuestionTabWidth);
  } else if (tab == 2) {
    c.optUserList->Selected(true, false);
  }
  // btnMsgTip carries the tab its counter belongs to.
  if (c.btnMsgTip->IsOwnVisible() && static_cast<int>(c.btnMsgTip->GetTag()) == tab) {
    m_window.ShowMsgTip(false);
    m_window.State().newMessages = 0;
    m_window.State().newQuestions = 0;
  }
}

void CClassCommands::SetFullScreen(bool full) {
  CClassControls& c = m_window.Controls();
  Remembered& before = m_beforeFullScreen;
  if (full) {
    if (!m_window.IsMaximized())
      m_window.Dispatch(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Must be read before the loop below hides the controls, or leaving full screen would restore
    // them as hidden.
    before = {c.titleLayout->IsOwnVisible(), c.featureLayout->IsOwnVisible(),   c.docLayout->IsOwnVisible(),
              c.chatLayout->IsOwnVisible(),  c.expandDocLayout->IsOwnVisible(), c.expandChatLayout->IsOwnVisible(),
              c.contentLayout->GetInset(),  c.rightLayout->IsOwnVisible()};
    // The whole right column goes, not only the chat: the board fills the window.
    for (CControlUI* hidden : {static_cast<CControlUI*>(c.titleLayout), static_cast<CControlUI*>(c.featureLayout),
                               static_cast<CControlUI*>(c.docLayout), static_cast<CControlUI*>(c.chatLayout),
                               static_cast<CControlUI*>(c.expandDocLayout), static_cast<CControlUI*>(c.expandChatLayout),
                               static_cast<CControlUI*>(c.rightLayout), static_cast<CControlUI*>(c.btnHideTopMsg)})
      hidden->SetVisible(false);
    c.contentLayout->SetInset(RECT{0, 0, 0, 0});
    FollowTeacherVideo(false);
    return;
  }
  c.titleLayout->SetVisible(before.title);
  c.featureLayout->SetVisible(before.feature);
  c.docLayout->SetVisible(before.doc);
  c.chatLayout->SetVisible(before.chat);
  c.expandDocLayout->SetVisible(before.expandDoc);
  c.expandChatLayout->SetVisible(before.expandChat);
  c.rightLayout->SetVisible(before.right);
  // btnHideTopMsg is not among the remembered values: the window decides anew, as the announcement
  // may have changed meanwhile.
  m_window.UpdateTopMsgButton();
  c.fullscreenPageCtrlLayout->SetVisible(false);
  c.contentLayout->SetInset(before.contentInset);
  // Follows the restored column instead of simply showing the videos: documents contracted before
  // full screen keep them hidden.
  FollowTeacherVideo(c.docLayout->IsOwnVisible());
}

void CClassCommands::Search() {
  CClassControls& c = m_window.Controls();
  if (c.editSearchUser->GetText().empty())
    return;
  std::vector<const MemberRecord*> members;
  for (const MemberRecord& member : CData::Instance().GetMembers())
    members.push_back(&member);
  // Fill receives all members and does the filtering by name itself.
  c.searchUserList->Fill(members, c.editSearchUser->GetText());
  c.searchUserList->SetVisible(true);
  c.btnSearchUser->SetVisible(false);
  c.userList->SetVisible(false);
  c.btnCloseSearch->SetVisible(true);
}

void CClassCommands::CloseSearch() {
  CClassControls& c = m_window.Controls();
  c.btnCloseSearch->SetVisible(false);
  c.btnSearchUser->SetVisible(true);
  c.editSearchUser->SetText(L"");
  c.searchUserList->SetVisible(false);
  c.userList->SetVisible(true);
}

void CClassCommands::ReadSpeakerVolume() {
  // The thread stays joinable until the destructor, so the volume is read once per window.
  if (m_volumeReader.joinable())
    return;
  // PulseAudio answers in a millisecond or more, which the first paint would wait for.
  m_volumeAwaited = true;
  HWND window = m_window.GetHWND();
  // The worker has its own copy of the function and the window handle and never touches this
  // object; the posted message brings the result to the window's thread.
  m_volumeReader = std::thread([read = speakerVolume, window] {
    PostMessage(window, WM_SPEAKER_VOLUME, static_cast<WPARAM>(read(kReadVolume)), 0);
  });
}

void CClassCommands::OnSpeakerVolumeRead(int volume) {
  if (!m_volumeAwaited) {
    TheLog().Write(1, "ClassStudentDlg::MessageHandler",
                   "the speaker's volume arrived (%d) after the student set it: the student's stays", volume);
    return;
  }
  m_volumeAwaited = false;
  // A negative reading means unknown: the slider stays where it is.
  if (volume >= 0)
    m_window.Controls().SliderMicVolume->SetValue(volume);
  ShowSpeakerState();
}

void CClassCommands::ToggleMute() {
  m_volumeAwaited = false;
  CClassControls& c = m_window.Controls();
  CSliderUI* slider = c.SliderMicVolume;
  if (slider->GetValue() < kMutedBelow) {
    // The button remembers the volume it muted.
    slider->SetValue(static_cast<int>(c.btnMicNoVolume->GetTag()));
    speakerVolume(kUnmute);
    ShowSpeakerState();
    return;
  }
  c.btnMicNoVolume->SetTag(static_cast<std::uintptr_t>(slider->GetValue()));
  slider->SetValue(0);
  speakerVolume(kMute);
  ShowSpeakerState();
}

void CClassCommands::ShowSpeakerState() {
  CClassControls& c = m_window.Controls();
  bool muted = c.SliderMicVolume->GetValue() < kMutedBelow;
  const std::wstring stem = muted ? L"speaker_muted" : L"speaker";
  c.btnMicNoVolume->SetNormalImage(stem + L"_normal.png");
  c.btnMicNoVolume->SetHotImage(stem + L"_over.png");
  c.btnMicNoVolume->SetPushedImage(stem + L"_down.png");
  c.btnMicNoVolume->SetToolTip(muted ? L"取消静音" : L"静音");
}

void CClassCommands::OpenHelp() {
  const std::string& help = CDeploySettings::Get().HelpPageUrl();
  if (help.empty()) {
    m_window.ShowNotice(L"暂时没有帮助页面", kShortNoticeSeconds);
    return;
  }
  // Without a browser the address is shown, so that it can be opened elsewhere.
  if (!openWebAddress(WideToUtf8(AppendRandomParam(Utf8ToWide(help)))))
    m_window.ShowNotice(L"无法打开浏览器，请手动访问帮助页面：" + Utf8ToWide(help), 0);
}

void CClassCommands::ShowUpdateState() {
  // The about dialog tells what the last update check found (and updates after the class).
  if (!m_about)
    m_about = std::make_unique<CAboutAppDlg>();
  // The dialog object is kept between clicks while its window may have been closed, so the window
  // is created again when it is gone.
  if (!IsWindow(m_about->GetHWND()) &&
      !m_about->Create(m_window.GetHWND(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, kAboutSize.cx, kAboutSize.cy))
    return;
  m_about->CenterWindow();
  m_about->ShowWindow(true);
  m_about->BringToFront();
}
