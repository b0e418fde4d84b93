#pragma once
// Builds outgoing TextFlow messages: typed text becomes escaped spans, and the emoticon
// picture elements that the chat input inserted travel as img elements.
#include <regex>
#include <string>
#include <string_view>

class CFlexTextWriter {
public:
  // pictureBase: the chat picture base address, a URL prefix ending in "/".
  explicit CFlexTextWriter(const std::string& pictureBase);

  // The img element of the emoticon picture at path (its file name under the base address).
  std::wstring MakeFaceImgTag(std::wstring_view path) const;
  // The whole wire message for text (UTF-8) holding typed text and img elements.
  std::string MakeFlexText(std::string_view text) const;

  // "<span>" + XML-escaped text + "</span>"; empty for an empty text.
  static std::string EscapeSpan(std::string_view text);
  // The whole wire message around finished paragraph elements (a voice clip element).
  static std::string WrapParagraph(std::string_view elements);
  // Text made safe for XML content and quoted attributes (& < > " ').
  static std::string EscapeXml(std::string_view text);

private:
  // Length of the img element starting at text[at], 0 when there is none.
  size_t PictureLengthAt(std::string_view text, size_t at) const;
  static std::string ToRegexLiteral(std::string_view text);

  std::wstring m_widePictureBase;
  std::regex m_picture;
  // No img element the pattern accepts is longer than this.
  size_t m_maxPictureLength;
};
