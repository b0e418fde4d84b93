#pragma once
// The member tab's lists ("userList", "searchUserList"). The room's members live in the
// session data; the lists carry no member items, so all the window asks of them is to be
// emptied when the room or the search starts over.
#include "CTileLayoutUI.h"

class CUserListCtrl : public CTileLayoutUI {
public:
  std::wstring GetClass() const override { return L"UserListCtrl"; }
};
