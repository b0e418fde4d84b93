// libFuzzer target: any INI file read as the settings store reads its keys.
#include "CIniFile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

// Each input is written to a real file first, because the reader takes a path and not a buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // The process id keeps fuzzers running side by side from overwriting each other's input.
  static const std::string path = "/tmp/lumora-ini-fuzz-" + std::to_string(getpid()) + ".ini";
  {
    // The inner scope closes, and so flushes, the stream before the reads below use the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  CIniFile::ReadString(path, "Setting", "LoginType", L"2", 260);
  CIniFile::ReadString(path, "", "key", L"", 4);
  CIniFile::ReadInt(path, "Update", "Version", 0);
  CIniFile::ReadInt(path, "Setting", "Size", -1);
  return 0;
}
