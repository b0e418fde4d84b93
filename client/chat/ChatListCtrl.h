#pragma once
// One chat list of the classroom window ("chatAllMsg", "chatTeaMsg", "chatAskMsg"): entries
// with the sender's badge, name and role, device and time above the message markup, voice
// bars for voice messages, and coloured system lines. Chat and voice entries keep the list
// at about a thousand entries. The list follows the newest entry about once a second while
// the user is at the bottom; scrolling up (scroll bar or wheel) stops that until the user
// is back at the bottom.
#include "CListUI.h"
#include "MemberRecord.h"

#include <string>

class CPlayAnimation;

class ChatListCtrl : public CListUI {
public:
  static constexpr int kMaxEntries = 1000;
  static constexpr UINT kFollowTimer = 1;
  static constexpr UINT kFollowMs = 1000;

  ChatListCtrl();
  ~ChatListCtrl() override;
  std::wstring GetClass() const override { return L"ChatList"; }

  // False when the list refused the entry.
  bool AddChatEntry(const MemberRecord& member, const std::wstring& markup, const std::wstring& time);
  bool AddVoiceEntry(const MemberRecord& member, const std::wstring& url, const std::wstring& time, int seconds);
  bool AddSystemEntry(const std::wstring& text);

  bool IsFollowing() const { return m_follow; }
  // Shows the newest entry and follows new ones again (a tab or list brought to front).
  void ScrollToEnd();
  bool HasNewEntries() const { return m_newEntries; }
  // The sender's member key an entry carries; null for system entries.
  static const std::string* EntryKey(const CControlUI* entry);

  static long VoiceBarWidth(int seconds);

  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

private:
  CContainerUI* NewEntry(CContainerUI*& body);
  bool Append(CContainerUI* entry, const MemberRecord* sender);
  void DropOldest();
  CControlUI* Header(const MemberRecord& member, const std::wstring& time);
  CControlUI* VoiceRow(const std::wstring& url, int seconds);
  void OnVoiceBarUp(CPlayAnimation* animation);
  bool OnScrollBarEvent(TEventUI& event);
  void UpdateFollow();
  void SizeEntry(CControlUI* entry);
  SIZE Available() const;

  bool m_follow = true;
  bool m_newEntries = true;
  long m_sizedWidth = 0;
};
