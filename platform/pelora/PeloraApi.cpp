/*
 * Creates the service behind the CPelora interface and destroys it again, checking the required
 * arguments first.
 */
#include "PeloraApi.h"

#include "CPeloraService.h"

#include <cstdlib>

PELORA_API CPelora* CreateUserlib(const char* dataFolder, HWND window, int loginType, const char* accountBase,
                                  PeloraLogCallback log) {
  if (!dataFolder || !*dataFolder || !accountBase || !*accountBase) {
    if (log)
      log(3, "CreateUserlib", "data folder or account service missing");
    return nullptr;
  }
  const char* caFile = std::getenv("PELORA_CA_FILE");
  return new CPeloraService(dataFolder, window, loginType, accountBase, log, caFile ? caFile : "");
}

PELORA_API void ReleaseUserlib(CPelora** service) {
  if (!service || !*service)
    return;
  // The cast is unchecked, so the pointer must come from CreateUserlib. The destructor joins the
  // worker, so this can block for a running request.
  delete static_cast<CPeloraService*>(*service);
  *service = nullptr;
}
