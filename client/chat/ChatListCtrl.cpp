/*
 * Builds chat, voice and system entries as control trees, gives each a height, and keeps the list
 * scrolled to the newest one while the user stays at the end. Each Add method builds its tree and
 * passes it to Append, which adds, tags and sizes it. A sender's entry owns a heap copy of the
 * sender's key through its tag; a zero tag marks a system line, and sizing relies on that.
 * Scrolling is left to a timer on the scroll bar, which acts only when new entries have been
 * flagged and following is on.
 */
#include "ChatListCtrl.h"

#include "CButtonUI.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CListContainerElementUI.h"
#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "CPlayAnimation.h"
#include "CScrollBarUI.h"
#include "CTextUI.h"
#include "MemberPictures.h"
#include "CVerticalLayoutUI.h"
#include "Mp3Player.h"
#include "TextConv.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kHeaderHeight = 22;
constexpr long kEntryExtra = 24;  // the header and the entry's inner margins
constexpr long kIconSize = 18;
constexpr long kTimeWidth = 80;
constexpr long kVoiceRowHeight = 32;
constexpr long kVoiceBarHeight = 30;
constexpr long kSystemWidth = 260;
constexpr long kSpeakerLeft = 12;  // the speaker's place on its voice bar
constexpr long kSpeakerTop = 8;
constexpr long kSystemHeight = 25;
constexpr SIZE kFallbackSize{260, 100};

constexpr DWORD kStaffName = 0xFFFBCD00;
constexpr DWORD kStudentName = 0xFF7BC251;
constexpr DWORD kMessageText = 0xFFD6EDFF;
constexpr DWORD kAssistantText = 0xFFFBCD00;
constexpr DWORD kTimeText = 0xFF686E7D;
constexpr DWORD kSystemText = 0xFF569CD6;
constexpr DWORD kVoiceText = 0xFFFBCD00;

// Which part of an entry holds the control whose size decides the entry's height.
constexpr wchar_t kSizedPart[] = L"chatSized";

// Role "1" gets the teacher prefix and role "2" the assistant prefix; any other role shows the
// bare name.
std::wstring SenderName(const MemberRecord& member) {
  std::wstring text = Utf8ToWide(member.name);
  if (member.role == "1")
    return L"(老师)" + text;
  if (member.role == "2")
    return L"(助教)" + text;
  return text;
}

CLabelUI* Icon(const wchar_t* image) {
  auto* icon = new CLabelUI;
  icon->SetFixedWidth(kIconSize);
  icon->SetFixedHeight(kIconSize);
  icon->SetPadding(RECT{0, 2, 0, 0});
  icon->SetBkImage(image);
  return icon;
}

}  // namespace

ChatListCtrl::ChatListCtrl() = default;

// The keys must be freed here: once the base destructor runs, calls no longer reach this class's
// RemoveAt and RemoveAll.
ChatListCtrl::~ChatListCtrl() {
  for (int i = 0; i < GetCount(); ++i)
    delete EntryKey(GetItemAt(i));
}

// Valid for list entries only. The voice bar's tag holds a CPlayAnimation pointer, so passing that
// control here would misread it.
const std::string* ChatListCtrl::EntryKey(const CControlUI* entry) {
  return entry ? reinterpret_cast<const std::string*>(entry->GetTag()) : nullptr;
}

// 25 pixels a second, held between 60 and 160: 2 seconds give 60, 4 give 100 and 7 give 160. The
// product is computed in 64 bits so that a huge length cannot overflow before it is clamped.
long ChatListCtrl::VoiceBarWidth(int seconds) {
  long long width = static_cast<long long>(seconds) * 25;
  return static_cast<long>(std::clamp<long long>(width, 60, 160));
}

bool ChatListCtrl::RemoveAt(int index, bool doNotDestroy) {
  // The key is fetched first because the entry may be gone after the base call, and freed only on
  // success, so an entry that stays in the list keeps a valid tag.
  const std::string* key = EntryKey(GetItemAt(index));
  if (!CListUI::RemoveAt(index, doNotDestroy))
    return false;
  delete key;
  return true;
}

void ChatListCtrl::RemoveAll() {
  for (int i = 0; i < GetCount(); ++i) {
    delete EntryKey(GetItemAt(i));
    // With the tag cleared, EntryKey returns null for this entry and the same string cannot be
    // freed a second time during the base call.
    GetItemAt(i)->SetTag(0);
  }
  CListUI::RemoveAll();
}

// Returns the outer list element, which goes to Append; body is the inner column that the caller
// fills with the header and the content.
CContainerUI* ChatListCtrl::NewEntry(CContainerUI*& body) {
  auto* entry = new CListContainerElementUI;
  body = new CVerticalLayoutUI;
  body->SetInset(RECT{10, 1, 10, 1});
  entry->Add(body);
  return entry;
}

// Lays out badge, name, device icon, filler and time from left to right. The name gets no width
// here: SizeEntry finds it as "chatName" and sets one from its text.
CControlUI* ChatListCtrl::Header(const MemberRecord& member, const std::wstring& time) {
  auto* header = new CHorizontalLayoutUI;
  header->SetFixedHeight(kHeaderHeight);
  header->SetChildPadding(5);
  CLabelUI* badge = Icon(MemberBadgePicture(member.level));
  // Level 0 has no badge to show; the control is still added, only hidden.
  badge->SetVisible(member.level != 0);
  header->Add(badge);

  auto* name = new CLabelUI;
  name->SetName(L"chatName");
  name->SetFixedHeight(kHeaderHeight);
  name->SetFont(2);
  name->SetText(SenderName(member));
  name->SetTextColor(member.role == "1" || member.role == "2" ? kStaffName : kStudentName);
  header->Add(name);
  header->Add(Icon(MemberDevicePicture(member.device)));
  header->Add(new CControlUI);  // keeps the time at the right edge

  auto* stamp = new CLabelUI;
  stamp->SetName(L"chatTime");
  stamp->SetFixedWidth(kTimeWidth);
  stamp->SetFixedHeight(kIconSize);
  stamp->SetPadding(RECT{0, 2, 0, 0});
  stamp->SetFont(1);
  stamp->SetTextColor(kTimeText);
  stamp->SetAttribute(L"align", L"right");
  stamp->SetTextPadding(RECT{0, 0, 4, 0});
  stamp->SetText(time);
  header->Add(stamp);
  return header;
}

bool ChatListCtrl::AddChatEntry(const MemberRecord& member, const std::wstring& markup, const std::wstring& time) {
  m_newEntries = true;
  // Runs before the new entry is built, so the entry being added is never the one dropped.
  DropOldest();
  CContainerUI* body = nullptr;
  CContainerUI* entry = NewEntry(body);
  body->Add(Header(member, time));
  auto* message = new CTextUI;
  // SizeEntry looks the content up by this name; without it the entry would get no height.
  message->SetName(kSizedPart);
  message->SetShowHtml(true);
  message->SetFont(0);
  message->SetTextColor(member.role == "2" ? kAssistantText : kMessageText);
  if (member.role == "1")
    message->SetLinkColors(kMessageText, kMessageText);
  else if (member.role == "2")
    message->SetLinkColors(kAssistantText, kAssistantText);
  message->SetText(markup);
  body->Add(message);
  // A screen reader reads the entry as one line, the sender first.
  entry->SetAccName(SenderName(member) + L": " + CMarkupText::PlainText(markup));
  return Append(entry, &member);
}

bool ChatListCtrl::AddVoiceEntry(const MemberRecord& member, const std::wstring& url, const std::wstring& time,
                                 int seconds) {
  m_newEntries = true;
  DropOldest();
  CContainerUI* body = nullptr;
  CContainerUI* entry = NewEntry(body);
  body->Add(Header(member, time));
  body->Add(VoiceRow(url, seconds));
  entry->SetAccName(SenderName(member) + L": 语音 " + std::to_wstring(seconds) + L"\"");
  return Append(entry, &member);
}

// Builds the bar, the unread mark and the floating speaker. The lambdas below hold raw pointers to
// the row and the animation, which works because bar, row and animation belong to the same entry
// tree.
CControlUI* ChatListCtrl::VoiceRow(const std::wstring& url, int seconds) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(kVoiceRowHeight);
  row->SetChildPadding(5);
  auto* bar = new CButtonUI;
  bar->SetName(kSizedPart);
  long width = VoiceBarWidth(seconds);
  bar->SetFixedWidth(width);
  bar->SetFixedHeight(kVoiceBarHeight);
  // The picture changes between 4 seconds (width 100) and 5 seconds (width 125).
  bar->SetBkImage(width < 111 ? L"Mp3Back1.png" : L"Mp3Back2.png");
  bar->SetText(std::to_wstring(seconds) + L"\"");
  bar->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  bar->SetTextPadding(RECT{0, 2, 5, 0});
  bar->SetFont(1);
  bar->SetTextColor(kVoiceText);
  row->Add(bar);

  auto* unread = new CLabelUI;
  unread->SetFixedWidth(10);
  unread->SetFixedHeight(10);
  unread->SetPadding(RECT{0, 10, 0, 0});
  unread->SetBkImage(L"Mp3Tip.png");
  row->Add(unread);
  row->Add(new CControlUI);

  auto* animation = new CPlayAnimation;
  animation->SetFloat(true);
  // The speaker lies over the bar, so it must not take the mouse: the press that starts or stops
  // the clip is handled by the bar.
  animation->SetMouseEnabled(false);
  // The bar starts the row, so the speaker's place inside it is known before any layout.
  animation->SetFloatPos(RECT{kSpeakerLeft, kSpeakerTop, kSpeakerLeft + CPlayAnimation::kWidth,
                              kSpeakerTop + CPlayAnimation::kHeight});
  row->Add(animation);
  animation->InitMusic(unread, url);
  bar->SetTag(reinterpret_cast<std::uintptr_t>(animation));
  // Keeps the speaker on the bar after layout. The float position is relative to the row: a bar at
  // 110,50 in a row at 100,50 puts the speaker at 22,8.
  bar->OnSize += [row, animation](CControlUI& sized) {
    const RECT& at = sized.GetPos();
    const RECT& origin = row->GetPos();
    long left = at.left - origin.left + kSpeakerLeft, top = at.top - origin.top + kSpeakerTop;
    animation->SetFloatPos(RECT{left, top, left + CPlayAnimation::kWidth, top + CPlayAnimation::kHeight});
    return true;
  };
  bar->OnEvent += [this, animation](TEventUI& event) {
    if (event.Type == UIEVENT_BUTTONUP)
      OnVoiceBarUp(animation);
    return true;
  };
  return row;
}

// The decision rests on the shared player, not on the pressed bar: while any clip is playing, a
// press on any bar goes to StopPlay.
void ChatListCtrl::OnVoiceBarUp(CPlayAnimation* animation) {
  Mp3Player& player = Mp3Player::Instance();
  if (player.IsEnded() || !player.IsPlaying())
    animation->StartPlay();
  else
    animation->StopPlay();
}

// A system line has no header and no sender. Passing null to Append leaves it without a key, which
// makes SizeEntry treat it as a system line.
bool ChatListCtrl::AddSystemEntry(const std::wstring& text) {
  m_newEntries = true;
  auto* entry = new CListContainerElementUI;
  entry->SetFixedWidth(kSystemWidth);
  entry->SetFixedHeight(kSystemHeight);
  auto* line = new CTextUI;
  line->SetName(kSizedPart);
  line->SetShowHtml(true);
  line->SetTextPadding(RECT{8, 4, 8, 4});
  line->SetTextColor(kSystemText);
  line->SetFont(2);
  line->SetText(text);
  entry->Add(line);
  entry->SetAccName(CMarkupText::PlainText(text));
  return Append(entry, nullptr);
}

// Removes at most one entry and is called before the new one is added, so chat and voice entries
// alone fill the list up to kMaxEntries + 1.
void ChatListCtrl::DropOldest() {
  if (GetCount() > kMaxEntries)
    RemoveAt(0);
}

// Takes ownership of the entry: it is deleted when the list refuses it, so callers must not touch
// it after a false result.
bool ChatListCtrl::Append(CContainerUI* entry, const MemberRecord* sender) {
  if (!Add(entry)) {
    delete entry;
    return false;
  }
  // The key is set after Add, so a refused entry has none to free, and before SizeEntry, which
  // would otherwise size the entry as a system line.
  if (sender)
    entry->SetTag(reinterpret_cast<std::uintptr_t>(new std::string(sender->key)));
  SizeEntry(entry);
  // A message the student would see arrive is one a screen reader reads out.
  if (m_pManager && IsVisible())
    m_pManager->AccessibleNotify(entry, CPaintManagerUI::AccessibleChange::Alert);
  return true;
}

SIZE ChatListCtrl::Available() const {
  long width = GetWidth(), height = GetHeight();
  // Before its first layout the list has no size of its own yet.
  if (width <= 20 || height <= 0)
    return kFallbackSize;
  return SIZE{width - 20, height};
}

// Sets the heights of the content and of the entry from the width now available, so it can be run
// again after a resize. The cast holds because the entries built here are all containers. The name
// is capped as well: with 400 pixels available it may take 250, and the cap never falls below 40.
void ChatListCtrl::SizeEntry(CControlUI* entry) {
  auto* container = static_cast<CContainerUI*>(entry);
  CControlUI* sized = container->FindSubControl(kSizedPart);
  if (!sized)
    return;
  SIZE available = Available();
  bool system = EntryKey(entry) == nullptr;
  // The name takes the room its text needs, so the device icon sits right after it.
  if (auto* name = static_cast<CLabelUI*>(container->FindSubControl(L"chatName")))
    name->SetFixedWidth(std::min(name->MeasureText(available.cx).cx, std::max(40L, available.cx - 150)));
  long height = 0;
  // Text is measured by wrapping it at the given width; a voice bar has a fixed size and is merely
  // asked for it.
  if (auto* text = dynamic_cast<CTextUI*>(sized))
    height = text->MeasureText(system ? kSystemWidth : available.cx).cy;
  else
    height = sized->EstimateSize(available).cy;
  sized->SetFixedHeight(height);
  // A system line is as high as its text. A voice entry is always 22 + 32 + 2 = 56 high, and a
  // message whose text takes 40 gets 64.
  if (system)
    entry->SetFixedHeight(height);
  else if (dynamic_cast<CButtonUI*>(sized))
    entry->SetFixedHeight(kHeaderHeight + kVoiceRowHeight + 2);
  else
    entry->SetFixedHeight(height + kEntryExtra);
}

void ChatListCtrl::SetPos(RECT rc, bool needInvalidate) {
  // Text entries were measured at the old width: wrap them again at the new one.
  long width = rc.right - rc.left;
  // Only a change of width rewraps the text, so a move or a change of height costs no measuring.
  // Widths up to 20 are passed over because Available would answer with its fallback size.
  if (width != m_sizedWidth && width > 20) {
    m_sizedWidth = width;
    // Stored ahead of the base call because SizeEntry reads the list's size through Available and
    // would otherwise measure at the old width.
    m_rcItem = rc;
    for (int i = 0; i < GetCount(); ++i)
      SizeEntry(GetItemAt(i));
  }
  // Comes last, so the base class places the entries with their new heights.
  CListUI::SetPos(rc, needInvalidate);
}

void ChatListCtrl::DoInit() {
  CListUI::DoInit();
  if (!GetVerticalScrollBar())
    EnableScrollBar(true);
  CScrollBarUI* bar = GetVerticalScrollBar();
  // The follow timer is set on the bar, so its ticks arrive through this handler together with the
  // bar's mouse events.
  bar->OnEvent += [this](TEventUI& event) { return OnScrollBarEvent(event); };
  if (m_follow && m_pManager)
    m_pManager->SetTimer(bar, kFollowTimer, kFollowMs);
}

bool ChatListCtrl::OnScrollBarEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONUP && event.pSender && event.pSender->IsVisible()) {
    UpdateFollow();
  } else if (event.Type == UIEVENT_TIMER && event.wParam == kFollowTimer) {
    // Entries added between two ticks cause a single scroll, and a tick without new entries leaves
    // the position alone.
    if (m_follow && m_newEntries) {
      EndDown();
      m_newEntries = false;
    }
    return false;
  }
  return true;
}

void ChatListCtrl::DoEvent(TEventUI& event) {
  // The base class has to handle the wheel first, so that UpdateFollow sees the position after the
  // scroll.
  CListUI::DoEvent(event);
  // The wheel scrolls up as surely as the scroll bar does.
  if (event.Type == UIEVENT_SCROLLWHEEL)
    UpdateFollow();
}

// Jumps to the end whatever the user was reading and turns following back on. The timer is set
// again only if following was off, since otherwise it is already running.
void ChatListCtrl::ScrollToEnd() {
  EndDown();
  m_newEntries = false;
  if (m_follow)
    return;
  m_follow = true;
  if (m_pManager && GetVerticalScrollBar())
    m_pManager->SetTimer(GetVerticalScrollBar(), kFollowTimer, kFollowMs);
}

void ChatListCtrl::UpdateFollow() {
  CScrollBarUI* bar = GetVerticalScrollBar();
  if (!bar || !m_pManager)
    return;
  // One unit short of the end still counts as the end: with a range of 500, position 499 keeps
  // following and 498 stops it. A hidden bar counts as being at the end.
  if (bar->IsVisible() && bar->GetScrollPos() + 1 < bar->GetScrollRange()) {
    m_follow = false;
    // Entries that arrive from now on still set m_newEntries, so the first tick after following
    // resumes scrolls to them.
    m_pManager->KillTimer(bar, kFollowTimer);
  } else if (!m_follow || !bar->IsVisible()) {
    m_follow = true;
    m_pManager->SetTimer(bar, kFollowTimer, kFollowMs);
  }
}
