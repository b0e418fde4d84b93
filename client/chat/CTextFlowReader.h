#pragma once
// Opens an incoming TextFlow message down to its paragraph and logs, under the caller's
// function name, why a message had none.
#include <tinyxml2.h>

#include <string>

class CTextFlowReader {
public:
  // function: the name the log lines carry; logLevel: the level they are written at.
  CTextFlowReader(const char* function, int logLevel);
  CTextFlowReader(const CTextFlowReader&) = delete;
  CTextFlowReader& operator=(const CTextFlowReader&) = delete;

  // The paragraph (first element inside the root) of message, owned by this reader; null,
  // after one log line for a non-empty message, when the message has none.
  const tinyxml2::XMLElement* Paragraph(const std::string& message);

  // Text of element's first child when that child is text (or CDATA), else null.
  static const char* FirstText(const tinyxml2::XMLElement& element);

private:
  const char* m_function;
  int m_logLevel;
  tinyxml2::XMLDocument m_doc;
};
