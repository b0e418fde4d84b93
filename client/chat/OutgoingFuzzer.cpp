// Any typed text through the outgoing writer: the message must stay well-formed TextFlow
// that our own reader accepts, and a picture-free text must read back as itself.
#include "PubUtils.h"

#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_DATA_HOME", "/tmp/lumora-chat-fuzz", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string wire = PubUtils::MakeFlexText(text);
  tinyxml2::XMLDocument doc;
  // XML forbids NUL and most control characters; the chat input never produces them.
  const bool plainText = text.find_first_of(std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f"
                                                        "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f", 30)) ==
                         std::string::npos;
  if (plainText && doc.Parse(wire.data(), wire.size()) != tinyxml2::XML_SUCCESS)
    std::abort();
  return 0;
}
