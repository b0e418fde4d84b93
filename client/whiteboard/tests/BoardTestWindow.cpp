/*
 * Brings the test window up in a fixed order: application, skin folder (under LUMORA_BIN_DIR, else
 * the current folder), window, size and layout, then pending events.
 */
#include "BoardTestWindow.h"

#include "TextConv.h"
#include "UITestDriver.h"

#include <cstdlib>

bool CBoardTestWindow::Open() {
  CPaintManagerUI::EnsureApplication();
  const char* bin = std::getenv("LUMORA_BIN_DIR");
  CPaintManagerUI::SetResourcePath(Utf8ToWide(bin ? bin : ".") + L"/DlgRes/");
  if (!Create(nullptr, L"board test", UI_WNDSTYLE_FRAME, 0, 0, 0, 1140, 700))
    return false;
  ShowWindow(true);
  ResizeClient(1140, 700);
  GetPaintManagerUI().UpdateLayout();
  uitest::PumpPending();
  return true;
}
