#pragma once
// An ECMAScript regular expression for test expectations. <regex> is compiled here once:
// instantiated in a test file it costs more compile time than the tests themselves.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TextPattern {
public:
  // Throws std::regex_error, a std::runtime_error, for a pattern that is not valid ECMAScript.
  explicit TextPattern(const std::string& ecmaScript);
  ~TextPattern();

  // True when the pattern matches the whole text.
  bool Matches(std::string_view text) const;
  // True when the pattern matches somewhere in the text.
  bool Finds(std::string_view text) const;
  // The groups of the first match in the text, the whole match first; empty when none.
  std::vector<std::string> Groups(std::string_view text) const;

private:
  struct Compiled;
  std::unique_ptr<Compiled> m_compiled;
};

}  // namespace testsupport
