/*
 * Each append adds one piece to m_markup, which only grows, so the order of calls is the order on
 * screen. Shown text goes through AppendText, while tag arguments are copied as they are, because
 * escaping would change an address or file name.
 */
#include "CDisplayMarkup.h"

std::string CDisplayMarkup::Escape(std::string_view text) {
  CDisplayMarkup markup;
  markup.AppendText(text);
  return markup.Str();
}

void CDisplayMarkup::AppendText(std::string_view text) {
  // One pass over the input, so the & of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
    case '&': m_markup += "&amp;"; break;
    case '<': m_markup += "&lt;"; break;
    case '>': m_markup += "&gt;"; break;
    default: m_markup += c;
    }
  }
}

void CDisplayMarkup::AppendVerbatim(std::string_view text) {
  if (text.find_first_of("<>") != std::string_view::npos)
    return;
  m_markup += text;
}

void CDisplayMarkup::AppendFace(std::string_view name) {
  static constexpr std::string_view kOpen = "<i face/";
  // The 1 is for the closing bracket: 8 + 118 + 1 = 127 still fits.
  if (!IsSafeArgument(name) || kOpen.size() + name.size() + 1 > kMaxFaceTag)
    return;
  m_markup += kOpen;
  m_markup += name;
  m_markup += '>';
}

void CDisplayMarkup::AppendLink(std::string_view target, std::string_view text) {
  if (!IsSafeArgument(target)) {
    AppendText(text);
    return;
  }
  m_markup += "<a ";
  m_markup += target;
  m_markup += '>';
  AppendText(text);
  m_markup += "</a>";
}

void CDisplayMarkup::AppendColoured(std::string_view colour, std::string_view text) {
  m_markup += "<c ";
  m_markup += colour;
  m_markup += '>';
  AppendText(text);
  m_markup += "</c>";
}

// Blanks and control characters are refused too: inside a tag they would start a further
// argument or break the line.
bool CDisplayMarkup::IsSafeArgument(std::string_view argument) {
  for (char c : argument) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>')
      return false;
  }
  return true;
}
