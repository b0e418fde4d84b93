#pragma once
// Conversions between chat messages on the wire (TextFlow XML, UTF-8) and the toolkit's
// display markup. Incoming text is untrusted: it comes out escaped, with pictures and links
// only where the message holds img/image and a elements.
#include <string>
#include <string_view>

class PubUtils {
public:
  // Characters of text a chat message shows, as many as the chat box lets a student type; the
  // rest is cut with "…". Laying out a chat of a megabyte held the window for seconds.
  static constexpr size_t kMaxShownCharacters = 1000;

  // Display markup of an incoming chat message, its text cut past kMaxShownCharacters; voiceSeconds
  // receives the duration of its voice clip (0 without one). Empty, with a log line, when the
  // message cannot be read.
  static std::wstring GetContentByFlexText(const std::string& message, int& voiceSeconds);
  // The img element that sends the emoticon picture at path.
  static std::wstring MakeFaceImgTag(std::wstring_view path);
  // The outgoing wire message for typed text (UTF-8) holding MakeFaceImgTag elements.
  static std::string MakeFlexText(std::string_view text);
  // "<span>" + XML-escaped text + "</span>"; empty for an empty text.
  static std::string EscapeSpan(std::string_view text);
};
