#pragma once
// A window with one chat list for the chat tests; it records the notifications and the
// WM_MAIN_COMMAND messages it receives.
#include "ChatListCtrl.h"
#include "MsgPayload.h"
#include "WindowImplBase.h"

#include <string>
#include <vector>

namespace chattest {

class CChatTestWnd : public WindowImplBase {
public:
  std::wstring GetSkinFile() override { return L"" CHAT_TEST_SKIN_DIR "ChatTestDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CChatTestWnd"; }
  CControlUI* CreateControl(const std::wstring& className) override {
    return className == L"ChatListCtrl" ? new ChatListCtrl : nullptr;
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"link")
      links.push_back(msg.sText);
    WindowImplBase::Notify(msg);
  }
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  ChatListCtrl* List() { return static_cast<ChatListCtrl*>(FindControl(L"list")); }
  // Opens the window at 360 x 420 and waits until it is laid out.
  bool Open();

  std::vector<std::wstring> links;
  std::vector<int> mainCommands;  // WM_MAIN_COMMAND wParam * 1000 + i0
};

}  // namespace chattest
