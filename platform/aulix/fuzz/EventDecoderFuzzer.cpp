// libFuzzer target: any line the room sends goes through the event decoder.
#include "CEventDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  CEventDecoder::Decode(std::string_view(reinterpret_cast<const char*>(bytes), size));
  return 0;
}
