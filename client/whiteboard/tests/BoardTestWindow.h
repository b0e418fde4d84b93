#pragma once
// A window holding a whiteboard and a document list, for the control tests: it records
// the WM_MAIN_COMMAND numbers and page numbers that reach it.
#include "CDocListCtrl.h"
#include "CWhiteBoardUI.h"
#include "MsgPayload.h"
#include "WindowImplBase.h"

#include <string>
#include <utility>
#include <vector>

class CBoardTestWindow : public WindowImplBase {
public:
  std::wstring GetSkinFile() override { return L"" WB_TEST_SKIN_DIR "BoardTestWnd.xml"; }
  std::wstring GetWindowClassName() const override { return L"BoardTestWindow"; }
  CControlUI* CreateControl(const std::wstring& className) override {
    if (className == L"CWhiteBoardUI")
      return new CWhiteBoardUI;
    if (className == L"CDocListCtrl")
      return new CDocListCtrl;
    return nullptr;
  }
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (uMsg == 1126)
      ++thumbnailsArrived;
    if (uMsg == 1124) {
      const auto* payload = reinterpret_cast<const MsgPayload*>(lParam);
      commands.emplace_back(static_cast<int>(wParam), payload ? payload->i0 : -1);
      handled = true;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, handled);
  }

  // Creates the window over the test skin, shown, with the skin folder of the build.
  bool Open();
  CWhiteBoardUI* Board() { return static_cast<CWhiteBoardUI*>(FindControl(L"whiteBoardUI")); }
  CDocListCtrl* List() { return static_cast<CDocListCtrl*>(FindControl(L"doclistCtrl")); }
  CContainerUI* BoardParent() { return static_cast<CContainerUI*>(FindControl(L"whiteBoardLayout")); }

  std::vector<std::pair<int, int>> commands;  // (command, i0)
  int thumbnailsArrived = 0;
};
