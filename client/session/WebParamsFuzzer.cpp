// libFuzzer target: the launch string parser and the class ID decoder take any bytes.
#include "CData.h"
#include "WebParams.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  DecodeClassId(text);
  PercentDecode(text);
  UrlEncode(text);
  GetWebParam(text, "ClassID=");
  // The first accepted string sticks, so later inputs exercise the refusal path too;
  // the parse must stay defined either way.
  CData::ParseWebParames(text.c_str());
  return 0;
}
