/*
 * Parses an incoming message into the reader's own document and hands out pointers into it.
 * Elements from Paragraph and strings from FirstText therefore last only until the next Paragraph
 * call or the end of the reader.
 */
#include "CTextFlowReader.h"

#include "CLogFile.h"

#include <algorithm>
#include <string_view>

namespace {

// The log drops a whole entry longer than its buffer; a cut message still leaves the line.
constexpr size_t kMaxLoggedMessage = 1800;

int LoggedLength(const std::string& message) {
  size_t length = std::min(message.size(), kMaxLoggedMessage);
  // Looks at the first byte that would be cut off: if a three-byte character starts at 1799, bytes
  // 1800 and 1801 are continuation bytes and the length falls back to 1799.
  while (length < message.size() && length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80)
    --length;  // never split a UTF-8 sequence
  return static_cast<int>(length);
}

}  // namespace

CTextFlowReader::CTextFlowReader(const char* function, int logLevel)
    : m_function(function), m_logLevel(logLevel), m_doc(true, tinyxml2::PRESERVE_WHITESPACE) {}

const tinyxml2::XMLElement* CTextFlowReader::Paragraph(const std::string& message) {
  std::string_view xml = message;
  // Anything before the root tag is skipped; without such a tag the message is parsed whole.
  const size_t start = xml.find("<TextFlow");
  if (start != std::string_view::npos)
    xml.remove_prefix(start);
  if (m_doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    if (!message.empty())
      TheLog().Write(m_logLevel, m_function, "tinyxml2 parse error %d, %.*s", m_doc.ErrorID(),
                     LoggedLength(message), message.c_str());
    return nullptr;
  }
  const tinyxml2::XMLElement* root = m_doc.RootElement();
  const tinyxml2::XMLElement* paragraph = root ? root->FirstChildElement() : nullptr;
  if (!paragraph)
    TheLog().Write(m_logLevel, m_function, "recv invalied chat msg %.*s", LoggedLength(message),
                   message.c_str());
  return paragraph;
}

// Only the first child counts, so text that follows a child element yields null.
const char* CTextFlowReader::FirstText(const tinyxml2::XMLElement& element) {
  const tinyxml2::XMLNode* child = element.FirstChild();
  const tinyxml2::XMLText* text = child ? child->ToText() : nullptr;
  return text ? text->Value() : nullptr;
}
