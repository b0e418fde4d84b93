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
  std::wstring input = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  CMarkupText text;
  text.SetText(input);
  for (int width : {0, 1, 37, 400}) {
    SIZE s = text.Layout(pm, width, 0);
    text.HitTestLink(POINT{s.cx / 2, s.cy / 2});
  }
  // The same input as plain text, cut to one line with an ellipsis.
  CMarkupText plain;
  plain.SetPlainText(input);
  plain.SetEndEllipsis(true);
  for (int width : {1, 37, 400})
    plain.Layout(pm, width, 0, false);
  return 0;
}
