// libFuzzer target: a remembered password as the settings file may hold it, altered or made
// up, decoded under a key; and the input sealed and opened again, which must give it back.
// The first byte splits the input into key and text.
#include "CTextCipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

CTextCipher* g_cipher = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/lumora-cipher-fuzz-XXXXXX";
  if (!mkdtemp(folder))
    std::abort();
  g_cipher = new CTextCipher(fs::path(folder) / "secret");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0)
    return 0;
  std::string input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::string key = input.substr(0, bytes[0] % 33);
  std::string text = input.substr(key.size());
  g_cipher->Decode(text, key);
  if (text.empty() || key.empty())  // nothing to seal
    return 0;
  std::string sealed = g_cipher->Encode(text, key);
  if (sealed.empty() || g_cipher->Decode(sealed, key) != text)
    __builtin_trap();
  // Under another key the sealed text opens to nothing.
  if (g_cipher->Decode(sealed, key + "x") != "")
    __builtin_trap();
  return 0;
}
