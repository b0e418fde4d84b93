// libFuzzer target: any answer body of the account service, read as each request reads it.
#include "CHttpJson.h"
#include "CPeloraService.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(bytes), size);
  CHttpJson::Interpret(403, answer);
  CHttpJson::Result result = CHttpJson::Interpret(200, answer);
  if (result.ok) {
    int skipped = 0;
    CPeloraService::ParseClasses(result.body, skipped);
  }
  return 0;
}
