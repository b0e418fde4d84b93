// libFuzzer target: any class control file (set.xml) through CData::SetXmlCtrl.
#include "CData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The process ID keeps fuzzers running side by side from overwriting each other's file.
std::string ControlPath() { return "/tmp/lumora-ctrl-fuzz-" + std::to_string(getpid()) + ".xml"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Has to happen before the first input, because the data folder is resolved once and then
  // cached.
  setenv("XDG_DATA_HOME", "/tmp/lumora-ctrl-fuzz-absent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::string path = ControlPath();
  {
    // The enclosing block closes and flushes the stream before SetXmlCtrl gets the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  CData::Instance().SetXmlCtrl(path);
  return 0;
}
