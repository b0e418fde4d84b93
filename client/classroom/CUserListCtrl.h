#pragma once
// A member list of the member tab ("userList", "searchUserList"): one row per member with
// the role badge (老师, 助教), the membership badge, the name, the device, a raised hand and
// the microphone. The teacher comes first, then the assistants, then the students in the
// order they came. Rows are kept by member key, so an event touches one row only.
#include "CTileLayoutUI.h"

#include <string>
#include <unordered_map>
#include <vector>

class CLabelUI;
struct MemberRecord;

class CUserListCtrl : public CTileLayoutUI {
public:
  static constexpr long kRowHeight = 30;

  CUserListCtrl();
  std::wstring GetClass() const override { return L"UserListCtrl"; }

  // Adds the member's row or shows its new state.
  void UpdateMember(const MemberRecord& member);
  void RemoveMember(const std::string& key);
  // Replaces the rows with the members whose name holds `filter` (all when it is empty).
  void Fill(const std::vector<const MemberRecord*>& members, const std::wstring& filter);
  void RemoveAll() override;

  // The row of a member, or null.
  CControlUI* RowOf(const std::string& key) const;
  // Whether `name` holds `filter`, ignoring the case of Latin letters.
  static bool NameMatches(const std::string& name, const std::wstring& filter);

private:
  struct Row {
    CContainerUI* row = nullptr;
    CLabelUI* role = nullptr;
    CControlUI* badge = nullptr;
    CLabelUI* name = nullptr;
    CControlUI* device = nullptr;
    CControlUI* hand = nullptr;
    CControlUI* mic = nullptr;
    int rank = 2;  // 0 teacher, 1 assistant, 2 student
  };

  Row MakeRow(const MemberRecord& member);
  static void Show(Row& row, const MemberRecord& member);
  // Where a row of `rank` goes: after every row of its rank or a smaller one.
  int InsertIndex(int rank) const;

  std::unordered_map<std::string, Row> m_rows;
  int m_ranked[3] = {0, 0, 0};  // rows of each rank
};
