#pragma once
// Parses JSON that comes from outside (the room, web services, files a user may edit).
// Nesting is limited before parsing: copying, printing or comparing a parsed value
// recurses, so a few hundred kilobytes of brackets would otherwise overflow a stack.
#include <nlohmann/json.hpp>

#include <string_view>

class CJsonParser {
public:
  // Deeper than any message or file of ours; a value nested deeper is refused.
  static constexpr int kMaxDepth = 100;

  // The value, or a discarded value (is_discarded()) when the text is not JSON or nests
  // deeper than kMaxDepth. `comments` also accepts /* */ and // comments.
  static nlohmann::json Parse(std::string_view text, bool comments = false);
  // True when no array or object in `text` nests deeper than `maxDepth`.
  static bool DepthWithin(std::string_view text, int maxDepth);
};
