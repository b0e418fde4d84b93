// libFuzzer target: any deploy.ini read as the deployment settings, and every room address
// it can give (and the input itself) parsed as the engine parses them. A parsed address
// always names a host and a port the engine can connect to.
#include "CDeploySettings.h"
#include "CRoomAddress.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void CheckAddress(const std::string& addresses) {
  auto address = CRoomAddress::Parse(addresses);
  if (address && (address->host.empty() || address->port < 1 || address->port > 65535))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::string path = "/tmp/lumora-deploy-fuzz-" + std::to_string(getpid()) + ".ini";
  std::string input(reinterpret_cast<const char*>(bytes), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << input;
  }
  CDeploySettings settings(path);
  for (int environment = -1; environment <= kEnvironmentCount; ++environment) {
    for (int kind = -1; kind <= kServiceKindCount; ++kind)
      settings.ServiceAddress(environment, kind);
    settings.AccountBase(environment);
    CheckAddress(settings.ServiceAddress(environment, kServiceRoom));
  }
  CheckAddress(input);
  return 0;
}
