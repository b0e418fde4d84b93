#pragma once
#include <string>

// One member of the class, as the session data stores it and as the engine reports it.
struct MemberRecord {
  std::string key;     // identifies the member in the member list and in engine events
  std::string name;    // display name, UTF-8
  std::string role;    // "1" teacher, "2" assistant, "0" student
  std::string userId;  // account identifier, decimal digits
  int level = 0;       // membership badge: 0 none, 1, 2 or 3
  int device = 0;      // device icon: 1, 2, 3 or 5; 0 and 4 none
  bool hand = false;   // hand raised
  bool mic = false;    // microphone on
  bool cam = false;    // camera on
  bool chatBanned = false;
  int reserved = 0;    // carried, never read by the client
};
