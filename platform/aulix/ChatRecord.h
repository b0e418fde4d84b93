#pragma once
#include "MemberRecord.h"

#include <string>

// One entry of a chat history (event 15).
struct ChatRecord {
  MemberRecord sender;
  std::string message;   // TextFlow XML, UTF-8
  std::string dateTime;  // "YYYY-MM-DD HH:MM:SS"
};
