/*
 * Keeps std::regex behind a pointer to a type defined only here, so the header does not need
 * <regex>. The constructor compiles the expression once and every query reuses it.
 */
#include "TextPattern.h"

#include <regex>

namespace testsupport {

struct TextPattern::Compiled {
  std::regex expression;
};

TextPattern::TextPattern(const std::string& ecmaScript)
    : m_compiled(std::make_unique<Compiled>(Compiled{std::regex(ecmaScript)})) {}

// Defaulted here because unique_ptr needs the complete Compiled type to delete it.
TextPattern::~TextPattern() = default;

bool TextPattern::Matches(std::string_view text) const {
  return std::regex_match(text.begin(), text.end(), m_compiled->expression);
}

bool TextPattern::Finds(std::string_view text) const {
  return std::regex_search(text.begin(), text.end(), m_compiled->expression);
}

std::vector<std::string> TextPattern::Groups(std::string_view text) const {
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, m_compiled->expression))
    return {};
  std::vector<std::string> groups;
  // A group that took no part in the match yields an empty string, so positions still follow the
  // group numbers.
  for (const auto& group : match)
    groups.emplace_back(group.str());
  return groups;
}

}  // namespace testsupport
