#pragma once
// Builds the toolkit's display markup from untrusted chat text. Text between tags is escaped
// (&amp; &lt; &gt;), and a tag argument that could end its tag early or open another one is
// refused, so a peer's message can show text, pictures and links but never inject markup of
// its own (pictures loaded from arbitrary paths, fonts, foreign links).
#include <string>
#include <string_view>

class CDisplayMarkup {
public:
  // Longest picture tag the chat list accepts, "<i face/" and ">" included.
  static constexpr size_t kMaxFaceTag = 127;

  void AppendText(std::string_view text);
  // `text` as markup that shows it as typed.
  static std::string Escape(std::string_view text);
  // Appends text that must stay verbatim (a voice clip address read back by the chat list);
  // dropped when it holds a tag bracket.
  void AppendVerbatim(std::string_view text);
  // "<i face/NAME>"; nothing when the name is unsafe or the tag would exceed kMaxFaceTag.
  void AppendFace(std::string_view name);
  // "<a TARGET>text</a>"; only the escaped text when the target is unsafe.
  void AppendLink(std::string_view target, std::string_view text);
  // "<c COLOUR>text</c>"; the colour is one of our own constants.
  void AppendColoured(std::string_view colour, std::string_view text);

  const std::string& Str() const { return m_markup; }

private:
  static bool IsSafeArgument(std::string_view argument);

  std::string m_markup;
};
