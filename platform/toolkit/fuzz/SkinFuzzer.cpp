// Feeds arbitrary XML to the skin loader, then attaches and lays out whatever it built.
#include "CControlUI.h"
#include "CDialogBuilder.h"
#include "CPaintManagerUI.h"
#include "UILog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  CPaintManagerUI::EnsureApplication();
  // Includes must not reach the real file system's skins.
  CPaintManagerUI::SetResourcePath(L"/nonexistent-skin-folder/");
  SetUILogSink([](int, const char*, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(std::string(reinterpret_cast<const char*>(data), size), nullptr, &pm);
  if (!root)
    return 0;
  pm.AttachDialog(root);
  pm.SetClientSize(SIZE{800, 600});
  pm.UpdateLayout();
  pm.FindControl(POINT{400, 300});
  return 0;
}
