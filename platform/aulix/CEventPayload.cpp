/*
 * Points `p` at the first element of whichever vector is stored; replacing or growing that vector
 * requires binding again.
 */
#include "CEventPayload.h"

void CEventPayload::BindRecords() {
  payload.p = std::visit(
      [](auto& stored) -> void* {
        if constexpr (std::is_same_v<std::decay_t<decltype(stored)>, std::monostate>)
          return nullptr;
        else
          return stored.empty() ? nullptr : static_cast<void*>(stored.data());
      },
      records);
}
