/*
 * Turns the pinned message's XML into display markup. The reader finds the paragraph, and its
 * direct child elements are visited in order: spans become plain or coloured text, a elements
 * become links, others are skipped. Both helpers append to the same markup object, so the output
 * keeps the message's order.
 */
#include "ParserPubTopMsg.h"

#include "CDisplayMarkup.h"
#include "CTextFlowReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <string_view>

namespace {

constexpr int kLogWarning = 2;

struct SpanStyle {
  std::string_view colour;
  std::string_view suffix;
};

SpanStyle StyleOf(std::string_view id) {
  if (id == "title")
    return {"#FF0000", " "};
  if (id == "name")
    return {"#FBCD00", " "};
  return {"#0000FF", ""};
}

void AppendSpan(CDisplayMarkup& markup, const tinyxml2::XMLElement& span) {
  const char* text = CTextFlowReader::FirstText(span);
  if (!text)
    return;
  const char* id = span.Attribute("id");
  // Without an id the text stays uncoloured; an unknown id is different and still gets the default
  // #0000FF.
  if (!id) {
    markup.AppendText(text);
    return;
  }
  const SpanStyle style = StyleOf(id);
  markup.AppendColoured(style.colour, std::string(text) + std::string(style.suffix));
}

void AppendLink(CDisplayMarkup& markup, const tinyxml2::XMLElement& link) {
  const tinyxml2::XMLNode* first = link.FirstChild();
  const tinyxml2::XMLElement* span = first ? first->ToElement() : nullptr;
  const char* href = link.Attribute("href");
  // The span must be the very first child node, so bare text in the link drops it whole. An empty
  // span passes and gives a link with empty text.
  if (!span || std::strcmp(span->Name(), "span") != 0 || !href)
    return;
  const char* text = CTextFlowReader::FirstText(*span);
  markup.AppendLink(href, text ? text : "");
}

}  // namespace

std::string ParserPubTopMsg(const std::string& message) {
  CTextFlowReader reader("ParserPubTopMsg", kLogWarning);
  const tinyxml2::XMLElement* paragraph = reader.Paragraph(message);
  if (!paragraph)
    return {};
  CDisplayMarkup markup;
  for (auto* child = paragraph->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Name(), "span") == 0)
      AppendSpan(markup, *child);
    else if (std::strcmp(child->Name(), "a") == 0)
      AppendLink(markup, *child);
  }
  return markup.Str();
}
