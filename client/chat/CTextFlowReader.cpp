#include "CTextFlowReader.h"

#include "CLogFile.h"

#include <string_view>

CTextFlowReader::CTextFlowReader(const char* function, int logLevel)
    : m_function(function), m_logLevel(logLevel), m_doc(true, tinyxml2::PRESERVE_WHITESPACE) {}

const tinyxml2::XMLElement* CTextFlowReader::Paragraph(const std::string& message) {
  std::string_view xml = message;
  const size_t start = xml.find("<TextFlow");
  if (start != std::string_view::npos)
    xml.remove_prefix(start);
  if (m_doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    if (!message.empty())
      TheLog().Write(m_logLevel, m_function, "tinyxml2 parse error %d, %s", m_doc.ErrorID(), message.c_str());
    return nullptr;
  }
  const tinyxml2::XMLElement* root = m_doc.RootElement();
  const tinyxml2::XMLElement* paragraph = root ? root->FirstChildElement() : nullptr;
  if (!paragraph)
    TheLog().Write(m_logLevel, m_function, "recv invalied chat msg %s", message.c_str());
  return paragraph;
}

const char* CTextFlowReader::FirstText(const tinyxml2::XMLElement& element) {
  const tinyxml2::XMLNode* child = element.FirstChild();
  const tinyxml2::XMLText* text = child ? child->ToText() : nullptr;
  return text ? text->Value() : nullptr;
}
