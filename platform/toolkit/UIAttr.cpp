/*
 * Turns skin attribute strings into numbers, rectangles, colours and picture specs without ever
 * reporting an error: malformed input yields a fallback, zeros or a shorter list. Rectangles and
 * sizes share one number scanner, and picture specs go through the list splitter before their
 * values reach the rectangle parser.
 */
#include "UIAttr.h"

#include <cwctype>

namespace uiattr {

long ToInt(const std::wstring& value, long fallback) {
  try {
    size_t used = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8; trailing text is ignored, so "12px" gives 12. Text
    // without a leading number, or a number out of range, throws and gives the fallback.
    long v = std::stol(value, &used, 0);
    return used ? v : fallback;
  } catch (...) {
    return fallback;
  }
}

bool ToBool(const std::wstring& value) { return value == L"true" || value == L"1" || value == L"TRUE"; }

namespace {

std::vector<long> Numbers(const std::wstring& value) {
  std::vector<long> out;
  size_t i = 0;
  while (i < value.size() && out.size() < 8) {
    // Anything but a digit or minus separates numbers, so "4, -2" gives 4 and -2; a lone minus
    // becomes 0.
    while (i < value.size() && !(std::iswdigit(value[i]) || value[i] == L'-'))
      ++i;
    if (i >= value.size())
      break;
    size_t start = i++;
    while (i < value.size() && std::iswdigit(value[i]))
      ++i;
    out.push_back(ToInt(value.substr(start, i - start)));
  }
  return out;
}

}  // namespace

RECT ToRect(const std::wstring& value) {
  auto n = Numbers(value);
  // Missing numbers become 0 and extra ones are dropped: "5,6" gives {5,6,0,0}.
  n.resize(4, 0);
  return RECT{n[0], n[1], n[2], n[3]};
}

SIZE ToSize(const std::wstring& value) {
  auto n = Numbers(value);
  n.resize(2, 0);
  return SIZE{n[0], n[1]};
}

DWORD ToColor(const std::wstring& value) {
  std::wstring v = value;
  while (!v.empty() && std::iswspace(v.front()))
    v.erase(v.begin());
  if (!v.empty() && v[0] == L'#') {
    std::wstring hex = v.substr(1);
    DWORD c = 0;
    try {
      c = static_cast<DWORD>(std::stoul(hex, nullptr, 16));
    } catch (...) {
      return 0;
    }
    // Up to six digits carry no alpha, so "#FF8000" becomes the opaque 0xFFFF8000.
    return hex.size() <= 6 ? (0xFF000000u | c) : c;
  }
  return static_cast<DWORD>(ToInt(v, 0));
}

std::vector<std::pair<std::wstring, std::wstring>> SplitList(const std::wstring& list) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && std::iswspace(list[i]))
      ++i;
    size_t nameStart = i;
    while (i < list.size() && list[i] != L'=' && !std::iswspace(list[i]))
      ++i;
    std::wstring name = list.substr(nameStart, i - nameStart);
    while (i < list.size() && std::iswspace(list[i]))
      ++i;
    if (i >= list.size() || list[i] != L'=')
      break;
    ++i;
    while (i < list.size() && std::iswspace(list[i]))
      ++i;
    if (i >= list.size() || (list[i] != L'"' && list[i] != L'\''))
      break;
    wchar_t quote = list[i++];
    size_t end = list.find(quote, i);
    // A malformed pair ends the parse, but the pairs already read are kept.
    if (end == std::wstring::npos)
      break;
    out.emplace_back(name, list.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

TImageSpec ToImageSpec(const std::wstring& value) {
  TImageSpec spec;
  if (value.find(L'=') == std::wstring::npos) {
    spec.file = value;
    return spec;
  }
  for (const auto& [name, v] : SplitList(value)) {
    if (name == L"file" || name == L"res") {
      spec.file = v;
    } else if (name == L"source") {
      spec.source = ToRect(v);
      spec.hasSource = true;
    } else if (name == L"dest") {
      spec.dest = ToRect(v);
      spec.hasDest = true;
    }
  }
  return spec;
}

}  // namespace uiattr
