/*
 * Tests call NextResult to take one message from the window's queue; the UserResult it returns
 * stays usable after ResultDone has handed the payload back to the service.
 */
#pragma once
// Waiting for one WM_USER_COMMAND result and copying it out before it goes back.
#include "CMessageQueue.h"
#include "PeloraApi.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

struct UserResult {
  int command = -1;
  UserPayload values;
  std::vector<ClassRecord> records;
};

inline std::optional<UserResult> NextResult(CMessageQueue& window, CPelora* service) {
  auto message = window.Pop(std::chrono::seconds(30));
  if (!message)
    return std::nullopt;
  EXPECT_EQ(message->msg, WM_USER_COMMAND);
  auto* payload = reinterpret_cast<UserPayload*>(message->lParam);
  UserResult result{static_cast<int>(message->wParam), *payload, {}};
  // The copied pointer still refers to the service's records, so it is cleared; `records` holds
  // the copies.
  result.values.records = nullptr;
  if (payload->count > 0)
    result.records.assign(payload->records, payload->records + payload->count);
  service->ResultDone(result.command, payload);
  return result;
}
