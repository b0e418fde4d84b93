/*
 * A real window for the chat tests: it loads its skin from the folder named by LUMORA_BIN_DIR,
 * which must be set, and records main commands instead of passing them on.
 */
#include "CChatTestWnd.h"

#include "CPaintManagerUI.h"
#include "UITestDriver.h"
#include "TextConv.h"
#include "WinMessages.h"

#include <cstdlib>
#include <memory>

namespace chattest {

LRESULT CChatTestWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (uMsg == WM_MAIN_COMMAND) {
    const auto* payload = reinterpret_cast<const MsgPayload*>(lParam);
    // Packs command and first argument into one number: command 5 with i0 2 gives 5002, and a null
    // payload counts as 0.
    mainCommands.push_back(static_cast<int>(wParam) * 1000 + (payload ? payload->i0 : 0));
    bHandled = true;
    return 0;
  }
  return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

bool CChatTestWnd::Open() {
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  if (!Create(nullptr, L"chat", UI_WNDSTYLE_FRAME, 0, 0, 0, 360, 420))
    return false;
  ShowWindow(true);
  // Pumps messages until the list exists and has a usable height, so tests start on a finished
  // layout.
  return uitest::PumpUntil([this] { return List() && List()->GetHeight() > 100; });
}

}  // namespace chattest
