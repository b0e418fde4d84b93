#include "CJsonParser.h"

nlohmann::json CJsonParser::Parse(std::string_view text, bool comments) {
  if (!DepthWithin(text, kMaxDepth))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false, comments);
}

// Counts brackets outside strings. Comments are not skipped: a bracket inside one only
// makes the count stricter.
bool CJsonParser::DepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}
