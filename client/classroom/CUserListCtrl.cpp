/*
 * Keeps a one-column member list sorted into three groups: teachers, assistants, then everyone
 * else. UpdateMember finds a member's row by key, creates it at the end of its group when needed,
 * and lets Show refresh its contents. The key map, the count per group and the child controls
 * describe the same rows, so adding, removing and clearing must change them together. Fill
 * rebuilds the list through the same path with a name filter.
 */
#include "CUserListCtrl.h"

#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "MemberPictures.h"
#include "MemberRecord.h"
#include "TextConv.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr long kIconSize = 18;
constexpr DWORD kStaffBadge = 0xFF2F80ED;
constexpr DWORD kNameColor = 0xFF1F2329;

// Any role other than "1" or "2", an empty one included, falls into the last group.
int RankOf(const MemberRecord& member) { return member.role == "1" ? 0 : member.role == "2" ? 1 : 2; }

CControlUI* Icon() {
  auto* icon = new CControlUI;
  icon->SetFixedWidth(kIconSize);
  icon->SetFixedHeight(kIconSize);
  icon->SetPadding(RECT{0, (CUserListCtrl::kRowHeight - kIconSize) / 2, 0, 0});
  icon->SetMouseEnabled(false);
  return icon;
}

void ShowIcon(CControlUI* icon, const wchar_t* picture) {
  icon->SetBkImage(picture);
  // An empty picture name hides the icon.
  icon->SetVisible(*picture != 0);
}

std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

CUserListCtrl::CUserListCtrl() {
  SetColumns(1);
  SetItemSize(SIZE{0, kRowHeight});
}

bool CUserListCtrl::NameMatches(const std::string& name, const std::wstring& filter) {
  // Both sides are folded to lower case, so "LI" finds "Li Lei"; an empty filter accepts every
  // name.
  return filter.empty() || Folded(Utf8ToWide(name)).find(Folded(filter)) != std::wstring::npos;
}

CUserListCtrl::Row CUserListCtrl::MakeRow(const MemberRecord& member) {
  Row row;
  row.row = new CHorizontalLayoutUI;
  row.row->SetFixedHeight(kRowHeight);
  row.row->SetInset(RECT{4, 0, 4, 0});
  row.row->SetChildPadding(4);
  row.row->SetUserData(Utf8ToWide(member.key));
  row.role = new CLabelUI;
  row.role->SetFixedWidth(32);
  row.role->SetFixedHeight(18);
  row.role->SetPadding(RECT{0, (kRowHeight - 18) / 2, 0, 0});
  row.role->SetFont(1);
  row.role->SetBkColor(kStaffBadge);
  row.role->SetTextColor(0xFFFFFFFF);
  row.role->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  row.badge = Icon();
  row.name = new CLabelUI;
  row.name->SetTextColor(kNameColor);
  row.name->SetTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  row.device = Icon();
  row.hand = Icon();
  // The picture never changes, so Show just switches the visibility of this icon.
  row.hand->SetBkImage(L"member_hand.png");
  row.mic = Icon();
  for (CControlUI* part : {static_cast<CControlUI*>(row.role), row.badge, static_cast<CControlUI*>(row.name), row.device,
                           row.hand, row.mic})
    row.row->Add(part);
  return row;
}

void CUserListCtrl::Show(Row& row, const MemberRecord& member) {
  row.role->SetText(row.rank == 0 ? L"老师" : row.rank == 1 ? L"助教" : L"");
  row.role->SetVisible(row.rank < 2);
  ShowIcon(row.badge, MemberBadgePicture(member.level));
  std::wstring name = Utf8ToWide(member.name);
  row.name->SetText(name);
  row.name->SetToolTip(name);
  ShowIcon(row.device, MemberDevicePicture(member.device));
  row.hand->SetVisible(member.hand);
  row.mic->SetBkImage(member.mic ? L"member_mic_on.png" : L"member_mic_off.png");
}

int CUserListCtrl::InsertIndex(int rank) const {
  int index = 0;
  // The sum includes the member's own group, which puts a new row at its end: with 1 teacher and 2
  // assistants, another assistant goes to index 3.
  for (int r = 0; r <= rank; ++r)
    index += m_ranked[r];
  return index;
}

void CUserListCtrl::UpdateMember(const MemberRecord& member) {
  int rank = RankOf(member);
  auto found = m_rows.find(member.key);
  if (found != m_rows.end() && found->second.rank != rank) {
    RemoveMember(member.key);  // a new role moves the row to its group
    // The removal has invalidated the iterator; end makes the next step build a new row.
    found = m_rows.end();
  }
  if (found == m_rows.end()) {
    Row row = MakeRow(member);
    // Show reads the rank from the row, so it must be set before that call.
    row.rank = rank;
    AddAt(row.row, InsertIndex(rank));
    ++m_ranked[rank];
    found = m_rows.emplace(member.key, row).first;
  }
  Show(found->second, member);
}

void CUserListCtrl::RemoveMember(const std::string& key) {
  auto found = m_rows.find(key);
  if (found == m_rows.end())
    return;
  --m_ranked[found->second.rank];
  // The pointer is saved first, since erasing the entry destroys the Row that holds it.
  CControlUI* row = found->second.row;
  m_rows.erase(found);
  Remove(row);
}

void CUserListCtrl::Fill(const std::vector<const MemberRecord*>& members, const std::wstring& filter) {
  RemoveAll();
  for (const MemberRecord* member : members)
    if (NameMatches(member->name, filter))
      UpdateMember(*member);
}

void CUserListCtrl::RemoveAll() {
  CTileLayoutUI::RemoveAll();
  // Without this the map would keep pointers to rows that are gone, and the old counts would shift
  // later insertions.
  m_rows.clear();
  std::fill(std::begin(m_ranked), std::end(m_ranked), 0);
}

CControlUI* CUserListCtrl::RowOf(const std::string& key) const {
  auto found = m_rows.find(key);
  return found == m_rows.end() ? nullptr : found->second.row;
}
