// Any network text through both readers: no crash, no leak, output bounded by the input.
#include "ParserPubTopMsg.h"
#include "PubUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps the log out of the fuzzing user's real data folder.
  setenv("XDG_DATA_HOME", "/tmp/lumora-chat-fuzz-absent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  int seconds = 0;
  const std::wstring content = PubUtils::GetContentByFlexText(message, seconds);
  const std::string top = ParserPubTopMsg(message);
  // The largest growth is a ">" in text becoming "&gt;": anything past 4x is runaway output.
  if (content.size() > 4 * size + 64 || top.size() > 4 * size + 64)
    std::abort();
  return 0;
}
