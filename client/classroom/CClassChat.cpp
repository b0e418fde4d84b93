/*
 * Fills the classroom's three message lists and runs what belongs to them. Handlers bound in
 * Register turn event payloads into list entries: History and Message both go through AddText,
 * which picks text or voice bar and makes the teacher copy, and Message goes on to the overlay and
 * CountNew. Clicks, links and option changes come in through Notify instead. Controls and counters
 * belong to the window and are reached through m_window; CountNew leaves a tab number in btnMsgTip
 * that CClassCommands::OnTabSelected reads to reset the counters.
 */
#include "CClassChat.h"

#include "CButtonUI.h"
#include "CClassEventHandler.h"
#include "CData.h"
#include "CDisplayMarkup.h"
#include "CFaceCtrl.h"
#include "CFaceSelDlg.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "COptionUI.h"
#include "CPopupLiteralDlg.h"
#include "CRichEditUI.h"
#include "CScrollBarUI.h"
#include "CTabLayoutUI.h"
#include "ChatListCtrl.h"
#include "ChatRecord.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "OpenWebAddress.h"
#include "DesktopOpen.h"
#include "DownFile.h"
#include "GiftRecord.h"
#include "PubUtils.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinMessages.h"

#include <filesystem>
#include <system_error>

namespace {

// Positions in chatTab. CClassCommands compares the same numbers, so a change of the tab order
// must be made in both places.
constexpr int kAllTab = 0;
constexpr int kQuestionTab = 1;
// Width of optQuestion while its count shows; OnTabSelected sets it back to 70 when the questions
// are opened.
constexpr long kQuestionOptionNarrow = 40;

// The time of a "YYYY-MM-DD HH:MM:SS" text: the part after its first blank.
std::wstring TimeOf(const std::string& dateTime) {
  // "2026-12-18 10:00:00" gives "10:00:00"; a text without a blank comes back whole.
  size_t blank = dateTime.find(' ');
  return Utf8ToWide(blank == std::string::npos ? dateTime : dateTime.substr(blank + 1));
}

std::wstring Escaped(const std::string& utf8) { return Utf8ToWide(CDisplayMarkup::Escape(utf8)); }

}  // namespace

CClassChat::CClassChat(ClassStudentDlg& window) : m_window(window) {}

CClassChat::~CClassChat() {
  // The picker may have deleted itself meanwhile, so the handle is looked up again and only a
  // window still there is destroyed.
  if (CWindowWnd* picker = CWindowWnd::FromHandle(m_facePicker))
    picker->DestroyWindow();
}

// The handlers capture this, so the object must live as long as events can still be dispatched to
// them.
void CClassChat::Register(CClassEventHandler& events) {
  events.On(EV_CHAT_HISTORY, [this](const MsgPayload& p) { History(p); });
  events.On(EV_CHAT_MESSAGE, [this](const MsgPayload& p) { Message(p); });
  events.On(EV_TEXT, [this](const MsgPayload& p) { AppendText(p.s0); });
  events.On(EV_GIFT, [this](const MsgPayload& p) { Gift(p); });
}

void CClassChat::AppendLine(const std::wstring& markup) { m_window.Controls().chatAllMsg->AddSystemEntry(markup); }

void CClassChat::AppendText(const std::string& utf8) { AppendLine(Escaped(utf8)); }

// Only the entries go: the new-message counters and btnMsgTip keep their state.
void CClassChat::Clear() {
  CClassControls& c = m_window.Controls();
  for (ChatListCtrl* list : {c.chatAllMsg, c.chatAskMsg, c.chatTeaMsg})
    list->RemoveAll();
}

// A voice message (seconds >= 1, its markup the clip's address) is a voice bar in every list
// it goes to, the teacher's messages included; questions are always text.
void CClassChat::AddText(ChatListCtrl* list, const MemberRecord& sender, const std::wstring& markup,
                         const std::wstring& time, int seconds) {
  // Decided once for both copies: 5 seconds sent to chatAllMsg gives a voice bar there and in the
  // teacher list, while the same in chatAskMsg gives text entries.
  bool voice = seconds >= 1 && list != m_window.Controls().chatAskMsg;
  auto add = [&](ChatListCtrl* to) {
    if (voice)
      to->AddVoiceEntry(sender, markup, time, seconds);
    else
      to->AddChatEntry(sender, markup, time);
  };
  add(list);
  // Any role but "0" is copied, also while the teacher list is hidden, so ShowTeacherOnly has
  // nothing to load when it switches.
  if (sender.role != "0")
    add(m_window.Controls().chatTeaMsg);
}

// Here i0 is the number of records and i1 picks the question list. Old messages go neither to the
// overlay nor to CountNew, so joining a room raises no tip.
void CClassChat::History(const MsgPayload& payload) {
  const auto* records = payload.Records<ChatRecord>();
  if (!records)
    return;
  CClassControls& c = m_window.Controls();
  ChatListCtrl* list = payload.i1 ? c.chatAskMsg : c.chatAllMsg;
  for (int i = 0; i < payload.i0; ++i) {
    int seconds = 0;
    std::wstring markup = PubUtils::GetContentByFlexText(records[i].message, seconds);
    AddText(list, records[i].sender, markup, TimeOf(records[i].dateTime), seconds);
  }
  TheLog().Write(1, "CClassChat::History", "chat history of %d lines, %d entries in the list", payload.i0,
                 list->GetCount());
}

void CClassChat::Message(const MsgPayload& payload) {
  const auto* sender = payload.Records<MemberRecord>();
  if (!sender)
    return;
  CClassControls& c = m_window.Controls();
  // Filled in by GetContentByFlexText; it stays below 1 for a text message.
  int seconds = 0;
  std::wstring markup = PubUtils::GetContentByFlexText(payload.s0, seconds);
  std::wstring time = TimeOf(payload.s1);
  bool question = payload.i0 != 0;
  AddText(question ? c.chatAskMsg : c.chatAllMsg, *sender, markup, time, seconds);
  // Questions and voice messages do not fly: the markup of a voice message is an address. The
  // overlay is null until the option is first switched.
  if (!question && seconds < 1 && c.optSubtitle->IsSelected() && m_overlay)
    m_overlay->AddFlyingText(markup);
  CountNew(question);
}

void CClassChat::CountNew(bool question) {
  CClassControls& c = m_window.Controls();
  CClassWindowState& state = m_window.State();
  int tab = question ? kQuestionTab : kAllTab;
  // What arrives in the tab now in front counts as seen.
  if (c.chatTab->GetCurSel() == tab)
    return;
  int count = question ? ++state.newQuestions : ++state.newMessages;
  if (question) {
    c.optQuestion->SetFixedWidth(kQuestionOptionNarrow);
    c.lblQustionCount->SetText(std::to_wstring(count));
    c.lblQustionCount->SetVisible(true);
  }
  // The tip remembers the tab it leads to.
  c.btnMsgTip->SetTag(static_cast<std::uintptr_t>(tab));
  // One tip serves both kinds and the latest wins: with the member list in front, two messages and
  // then a question leave a tip that says 1 and leads to the questions.
  c.btnMsgTip->SetText(std::to_wstring(count) + (question ? L"条新提问消息" : L"条新消息"));
  m_window.ShowMsgTip(true);
}

void CClassChat::Gift(const MsgPayload& payload) {
  const auto* gift = payload.Records<GiftRecord>();
  if (!gift)
    return;
  std::wstring line = L"*系统消息*: " + Escaped(gift->sender) + L"送给" + Escaped(gift->receiver) + L"[" +
                      Escaped(gift->giftName) + L"]";
  if (!gift->pictureUrl.empty()) {
    // The picture is shown from our own cache, under a name we made.
    std::string cached = GetCacheFilePath(gift->pictureUrl);
    std::error_code error;
    // The line does not wait for the download. The error_code overload keeps a failing file check
    // from throwing; the file then counts as absent and is fetched.
    if (!std::filesystem::exists(cached, error))
      DownFile(gift->pictureUrl, m_window.GetHWND(), WM_DOWNLOAD_IGNORED, 0, cached);
    // The path stands unquoted in the tag, where a blank or angle bracket would break it; the line
    // then goes without a picture.
    if (cached.find_first_of(" <>") == std::string::npos)
      line += L"<i " + Utf8ToWide(cached) + L">";
  }
  AppendLine(line);
}

bool CClassChat::Notify(TNotifyUI& msg) {
  CClassControls& c = m_window.Controls();
  if (msg.sType == L"link") {
    OpenLink(msg.sText);
  } else if (msg.sType == L"selectchanged" && msg.pSender == c.optTeaMsg) {
    ShowTeacherOnly(c.optTeaMsg->IsSelected());
  } else if (msg.sType == L"selectchanged" && msg.pSender == c.optSubtitle) {
    SwitchOverlay(c.optSubtitle->IsSelected());
  } else if (msg.sType == L"click" && msg.pSender == c.btnFace) {
    OpenFacePicker();
  } else {
    return false;
  }
  return true;
}

void CClassChat::OpenLink(const std::wstring& target) {
  // Only http and https reach the browser; anything else is logged and dropped.
  std::string address = WideToUtf8(target);
  if (OpenWebAddress(address))
    return;
  TheLog().Write(2, "ClassStudentDlg::Notify", "link not opened: %s", address.c_str());
  // A web address the desktop could not take: nothing there opens pages.
  if (IsWebAddress(address))
    m_window.ShowNotice(kNoDesktopOpener, 0);
}

void CClassChat::ShowTeacherOnly(bool teacherOnly) {
  CClassControls& c = m_window.Controls();
  ChatListCtrl* from = teacherOnly ? c.chatAllMsg : c.chatTeaMsg;
  ChatListCtrl* to = teacherOnly ? c.chatTeaMsg : c.chatAllMsg;
  from->SetVisible(false);
  to->SetVisible(true);
  to->ScrollToEnd();
  c.optTeaMsg->SetText(teacherOnly ? L"看全部" : L"只看老师");
}

void CClassChat::SwitchOverlay(bool on) {
  COptionUI* option = m_window.Controls().optSubtitle;
  if (!m_overlay)
    m_overlay = std::make_unique<CPopupLiteralDlg>();
  // ShowOverlay is tried first, so its failure is handled before any text changes;
  // m_overlayRefusalTold keeps later tries from repeating the chat line.
  if (on && !m_overlay->ShowOverlay(m_window.GetHWND())) {
    // The desktop cannot draw the overlay: the option stays off instead of offering to close it.
    if (!m_overlayRefusalTold)
      m_window.AppendChatLine(L"*系统消息*: 飞行弹幕需要支持窗口合成的桌面，当前桌面无法显示");
    m_overlayRefusalTold = true;
    option->Selected(false, false);
    // Makes the texts below offer to open the overlay again.
    on = false;
  } else if (!on) {
    m_overlay->HideOverlay();
  }
  option->SetText(on ? L"点击关闭弹幕" : L"点击打开弹幕");
  option->SetToolTip(on ? L"点击关闭弹幕" : L"点击打开弹幕");
}

void CClassChat::OpenFacePicker() {
  // One picker at a time; a handle whose window has gone finds nothing and lets a new one open.
  if (CWindowWnd::FromHandle(m_facePicker))
    return;
  const RECT& button = m_window.Controls().btnFace->GetPos();
  // The picker is placed in screen coordinates, 4 pixels above the button's top edge.
  POINT anchor = m_window.ClientToScreen(POINT{button.left, button.top - 4});
  CFaceSelDlg* picker = CFaceSelDlg::Open(m_window.GetHWND(), anchor);
  m_facePicker = picker ? picker->GetHWND() : nullptr;
}

void CClassChat::InsertEmoticon(int index) {
  std::vector<std::wstring> faces = CFaceCtrl::ReadFaceList(CFaceSelDlg::kFaceFolder, CFaceSelDlg::kFaceList);
  // The list is read anew for each pick; an index outside it gives an empty path, and the input
  // box stays untouched.
  std::wstring path = index >= 0 && index < static_cast<int>(faces.size()) ? faces[static_cast<size_t>(index)] : L"";
  CRichEditUI* input = m_window.Controls().sendMsgEdt;
  if (path.empty() || !input->InsertPicture(path))
    return;
  input->SetFocus();
}
