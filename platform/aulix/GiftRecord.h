#pragma once
#include <string>

// A gift one member sent to another (event 32).
struct GiftRecord {
  std::string sender;      // sender's display name
  std::string receiver;    // receiver's display name
  std::string giftName;
  std::string pictureUrl;  // may be empty
  int count = 1;
};
