#include "PubUtils.h"

#include "CDeploySettings.h"
#include "CDisplayMarkup.h"
#include "CFlexTextWriter.h"
#include "CTextFlowReader.h"
#include "ServerEnvironment.h"
#include "TextConv.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLogError = 3;

// Built once, from the server environment of the first use, so that emoticons are sent and
// recognised under the same base address.
const CFlexTextWriter& Writer() {
  static const CFlexTextWriter writer(
      CDeploySettings::Get().ServiceAddress(GetServerEnvironment(), kServiceChatPicture));
  return writer;
}

// Text of the first child: its own text, or for an element child (TLF wraps link texts in a
// span) that element's first text. Null when there is none.
const char* FirstChildText(const tinyxml2::XMLElement& element) {
  const tinyxml2::XMLNode* child = element.FirstChild();
  if (!child)
    return nullptr;
  if (const tinyxml2::XMLElement* inner = child->ToElement())
    return CTextFlowReader::FirstText(*inner);
  return CTextFlowReader::FirstText(element);
}

std::string_view Attribute(const tinyxml2::XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

// File name of a picture address: after the last "/", without a "?" query.
void AppendPicture(CDisplayMarkup& markup, std::string_view source) {
  const size_t slash = source.rfind('/');
  if (slash == std::string_view::npos)
    return;
  std::string_view name = source.substr(slash + 1);
  name = name.substr(0, name.rfind('?'));
  markup.AppendFace(name);
}

// Decimal seconds, saturated to the int range so that callers can compute with them.
int ParseSeconds(const char* text) {
  if (!text)
    return 0;
  const int savedErrno = errno;  // the log writer reports errno with its error lines
  const long long value = std::strtoll(text, nullptr, 10);
  errno = savedErrno;
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

// The text a message shows, cut with "…" past kMaxShownCharacters (counted as UTF-8 characters).
class CShownText {
public:
  std::string_view Take(std::string_view text) {
    size_t end = 0;
    for (; end < text.size(); ++end) {
      if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        continue;  // inside a character
      if (m_left == 0) {
        m_cut = true;
        break;
      }
      --m_left;
    }
    return text.substr(0, end);
  }
  bool Cut() const { return m_cut; }

private:
  size_t m_left = PubUtils::kMaxShownCharacters;
  bool m_cut = false;
};

void AppendChild(CDisplayMarkup& markup, const tinyxml2::XMLElement& child, int& voiceSeconds, CShownText& shown) {
  const char* name = child.Name();
  if (std::strcmp(name, "span") == 0) {
    if (const char* text = FirstChildText(child))
      markup.AppendText(shown.Take(text));
  } else if (std::strcmp(name, "img") == 0 || std::strcmp(name, "image") == 0) {
    AppendPicture(markup, Attribute(child, "source"));
  } else if (std::strcmp(name, "mp3") == 0) {
    markup.AppendVerbatim(Attribute(child, "source"));
    voiceSeconds = ParseSeconds(child.Attribute("duration"));
  } else if (std::strcmp(name, "a") == 0) {
    if (const char* text = FirstChildText(child))
      markup.AppendLink(text, shown.Take(text));
  }
}

}  // namespace

std::wstring PubUtils::GetContentByFlexText(const std::string& message, int& voiceSeconds) {
  voiceSeconds = 0;
  CTextFlowReader reader("PubUtils::GetContentByFlexText", kLogError);
  const tinyxml2::XMLElement* paragraph = reader.Paragraph(message);
  if (!paragraph)
    return {};
  CDisplayMarkup markup;
  CShownText shown;
  for (auto* child = paragraph->FirstChildElement(); child && !shown.Cut(); child = child->NextSiblingElement())
    AppendChild(markup, *child, voiceSeconds, shown);
  if (shown.Cut())
    markup.AppendText("…");
  return Utf8ToWide(markup.Str());
}

std::wstring PubUtils::MakeFaceImgTag(std::wstring_view path) {
  return Writer().MakeFaceImgTag(path);
}

std::string PubUtils::MakeFlexText(std::string_view text) {
  return Writer().MakeFlexText(text);
}

std::string PubUtils::EscapeSpan(std::string_view text) {
  return CFlexTextWriter::EscapeSpan(text);
}
