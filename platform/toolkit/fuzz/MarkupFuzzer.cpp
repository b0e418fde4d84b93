// Feeds arbitrary text to the markup parser and lays it out at a few widths.
#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "TextConv.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  CPaintManagerUI::EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CPaintManagerUI* pm = [] {
    auto* manager = new CPaintManagerUI;
    manager->SetFont(0, TFontInfo{L"DejaVu Sans", 12});
    manager->SetFont(1, TFontInfo{L"DejaVu Sans", 20, true});
    return manager;
  }();
  CMarkupText text;
  text.SetText(Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size)));
  for (int width : {0, 1, 37, 400}) {
    SIZE s = text.Layout(pm, width, 0);
    text.HitTestLink(POINT{s.cx / 2, s.cy / 2});
  }
  return 0;
}
