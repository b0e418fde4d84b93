// libFuzzer target: any body from the update server, as the version answer and as the
// manifest compared with the (empty) local file list.
#include "CJsonParser.h"
#include "UpdateChecker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_DATA_HOME", "/tmp/lumora-update-fuzz-absent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(bytes), size);
  UpdateChecker checker("/tmp/lumora-update-fuzz-absent/program", "http://127.0.0.1:9", "Lumora");
  checker.ReadVersionAnswer(200, CJsonParser::Parse(body));
  checker.ReadManifestAnswer(200, CJsonParser::Parse(body));
  return 0;
}
