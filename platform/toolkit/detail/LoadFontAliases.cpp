#include "detail/LoadFontAliases.h"

#include "FontAliases.h"
#include "UILog.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

void LoadFontAliases() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Into the current configuration, which Qt's font database uses as well.
    FcConfig* config = FcConfigGetCurrent();
    if (!config ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontAliasesConf), FcTrue))
      UILog(2, "LoadFontAliases", "font aliases not loaded: skin fonts fall back");
  });
}
