#include "CFlexTextWriter.h"

#include "TextConv.h"

namespace {

constexpr std::string_view kOpening =
    "<TextFlow whiteSpaceCollapse=\"preserve\" version=\"3.0.0\" "
    "xmlns=\"http://ns.adobe.com/textLayout/2008\"><p>";
constexpr std::string_view kClosing = "</p></TextFlow>";
constexpr std::string_view kImgStart = "<img source=";
// Name and suffix may not hold quotes, brackets, "&" or line breaks: the element is sent
// unescaped, so it has to stay one well-formed element.
constexpr std::string_view kNameAndEnd =
    "([^\"'<>&\\r\\n]{1,20})\\.png[^\"'<>&\\r\\n]{0,10}\\1(/>|></img>)";
// Longest text the name and end part can match: 20 + ".png" + 10 + quote + "></img>".
constexpr size_t kMaxNameAndEnd = 20 + 4 + 10 + 1 + 7;

}  // namespace

CFlexTextWriter::CFlexTextWriter(const std::string& pictureBase)
    : m_widePictureBase(Utf8ToWide(pictureBase)),
      m_picture(std::string(kImgStart) + "(\"|')" + ToRegexLiteral(pictureBase) + std::string(kNameAndEnd),
                std::regex::ECMAScript | std::regex::optimize),
      m_maxPictureLength(kImgStart.size() + 1 + pictureBase.size() + kMaxNameAndEnd) {}

std::wstring CFlexTextWriter::MakeFaceImgTag(std::wstring_view path) const {
  // The chat input hands over skin paths with either separator.
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  std::wstring tag = L"<img source=\"";
  tag += m_widePictureBase;
  tag += name;
  tag += L"\"></img>";
  return tag;
}

std::string CFlexTextWriter::MakeFlexText(std::string_view text) const {
  std::string message(kOpening);
  size_t copied = 0;
  size_t from = 0;
  for (size_t at; (at = text.find(kImgStart, from)) != std::string_view::npos;) {
    const size_t length = PictureLengthAt(text, at);
    if (length == 0) {
      from = at + 1;
      continue;
    }
    message += EscapeSpan(text.substr(copied, at - copied));
    message += text.substr(at, length);
    copied = from = at + length;
  }
  message += EscapeSpan(text.substr(copied));
  message += kClosing;
  return message;
}

// Candidates are found by their literal start and the pattern only sees a window of
// m_maxPictureLength from there, so the work stays linear in the text whatever it holds.
size_t CFlexTextWriter::PictureLengthAt(std::string_view text, size_t at) const {
  const std::string_view window = text.substr(at, m_maxPictureLength);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(window.begin(), window.end(), match, m_picture, std::regex_constants::match_continuous))
    return 0;
  return static_cast<size_t>(match.length(0));
}

std::string CFlexTextWriter::EscapeSpan(std::string_view text) {
  if (text.empty())
    return {};
  return "<span>" + EscapeXml(text) + "</span>";
}

std::string CFlexTextWriter::EscapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': escaped += "&amp;"; break;
    case '<': escaped += "&lt;"; break;
    case '>': escaped += "&gt;"; break;
    case '"': escaped += "&quot;"; break;
    case '\'': escaped += "&apos;"; break;
    default: escaped += c;
    }
  }
  return escaped;
}

// The base address is deployment text; its dots and other metacharacters match themselves.
std::string CFlexTextWriter::ToRegexLiteral(std::string_view text) {
  static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
  std::string literal;
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos)
      literal += '\\';
    literal += c;
  }
  return literal;
}

std::string CFlexTextWriter::WrapParagraph(std::string_view elements) {
  std::string message(kOpening);
  message += elements;
  message += kClosing;
  return message;
}

