#pragma once
// The record every posted window message of the client and of the engine carries in
// lParam: seven integers, one record-array pointer and five narrow strings.
//
// Ownership: the client's own payloads (WM_MAIN_COMMAND, 1132, 1133) are posted as a
// unique_ptr and belong to the message (see CPostedPayload): the window only reads them
// during the call. Payloads
// of WM_CLASS_COMMAND belong to the engine: the window must not delete them and hands
// each one back with CClassRoom::EventDone after handling; until then the payload, its
// strings and the array behind `p` stay valid and unchanged.
#include <cstdint>
#include <string>

struct MsgPayload {
  int i0 = 0;
  int i1 = 0;
  int i2 = 0;
  int i3 = 0;
  int i4 = 0;
  std::uint32_t i5 = 0;  // low half of the 64-bit value (U64)
  std::uint32_t i6 = 0;  // high half
  void* p = nullptr;     // array of i0 records for the events that carry one, or one record
  std::string s0;        // UTF-8 unless the event says otherwise
  std::string s1;
  std::string s2;
  std::string s3;
  std::string s4;

  std::uint64_t U64() const { return (static_cast<std::uint64_t>(i6) << 32) | i5; }
  void SetU64(std::uint64_t value) {
    i5 = static_cast<std::uint32_t>(value);
    i6 = static_cast<std::uint32_t>(value >> 32);
  }

  // `p` seen as the record type the event announces (see ClassEvent.h).
  template <class Record>
  const Record* Records() const {
    return static_cast<const Record*>(p);
  }
};
