// Any typed text through the outgoing writer: the message must be well-formed XML, and a
// text without pictures must read back through the incoming reader as itself, or, past what
// the chat shows, as its beginning and "…".
#include "CDisplayMarkup.h"
#include "PubUtils.h"
#include "TextConv.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// XML has no place for other control characters and folds CR, and the chat input never
// produces either: such texts are only checked for not crashing.
bool IsXmlSafeText(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps the log out of the fuzzing user's real data folder.
  setenv("XDG_DATA_HOME", "/tmp/lumora-chat-fuzz-absent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string wire = PubUtils::MakeFlexText(text);
  if (!IsXmlSafeText(text))
    return 0;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(wire.data(), wire.size()) != tinyxml2::XML_SUCCESS)
    std::abort();
  // tinyxml2 drops a text node of blanks only, even when it preserves whitespace.
  if (text.find("<img") != std::string::npos || text.find_first_not_of(" \t\n\r\v\f") == std::string::npos)
    return 0;
  CDisplayMarkup expected;
  expected.AppendText(text);
  const std::wstring whole = Utf8ToWide(expected.Str());
  int seconds = 0;
  const std::wstring shown = PubUtils::GetContentByFlexText(wire, seconds);
  // A text longer than the chat shows comes back as its beginning and "…".
  const bool cut = Utf8ToWide(text).size() > PubUtils::kMaxShownCharacters && !shown.empty() && shown.back() == L'…' &&
                   whole.compare(0, shown.size() - 1, shown, 0, shown.size() - 1) == 0;
  if (shown != whole && !cut)
    std::abort();
  return 0;
}
