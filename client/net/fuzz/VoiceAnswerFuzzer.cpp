// libFuzzer target: any answer of the voice upload server, cut as libcurl's writer cuts it.
#include "VoiceUpload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_DATA_HOME", "/tmp/lumora-voice-fuzz-absent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  char answer[1024];
  std::size_t kept = size > 511 ? 511 : size;
  std::memcpy(answer, bytes, kept);
  answer[kept] = '\0';
  MsgPayload task;
  ReadVoiceUploadAnswer(answer, task);
  return 0;
}
