#pragma once
#include <string>

// One class attachment.
struct AttachmentRecord {
  int id = 0;
  std::string name;      // display name, UTF-8
  std::string location;  // file path or address, opened with the desktop's default handler
};
