#pragma once
// Turns one line of the room protocol into a payload ready to post.
//
// Room line: {"event": N, "i": [up to 5 integers], "s": [up to 5 strings], "u64": n,
//             "record": {...} or "records": [...]}
// Which record type an event carries is fixed per event (ClassEvent.h); for array events
// i0 is always the number of records decoded.
// A line {"launch": "..."} without an event number hands a later launch string to the host.
#include "CEventPayload.h"

#include <memory>
#include <string>
#include <string_view>

class CEventDecoder {
public:
  struct Result {
    std::unique_ptr<CEventPayload> event;  // null when the line was refused
    std::string error;                     // why, for the log
    std::string launch;                    // a launch string line (no event)
  };

  static Result Decode(std::string_view line);
};
