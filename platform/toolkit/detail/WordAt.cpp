#include "WordAt.h"

#include <cwctype>

namespace {

enum class Kind { Word, Space, Other };

Kind KindOf(wchar_t ch) {
  // Letters of other scripts (CJK included) join words; the object replacement character a
  // picture stands for does not.
  if (std::iswspace(static_cast<wint_t>(ch)))
    return Kind::Space;
  if (std::iswalnum(static_cast<wint_t>(ch)) || ch == L'_' || (ch > 0x7F && ch != 0xFFFC))
    return Kind::Word;
  return Kind::Other;
}

}  // namespace

std::pair<int, int> WordAt(const std::wstring& text, int index) {
  int size = static_cast<int>(text.size());
  if (size == 0)
    return {0, 0};
  int at = index >= size ? size - 1 : (index < 0 ? 0 : index);
  Kind kind = KindOf(text[static_cast<size_t>(at)]);
  if (kind == Kind::Other)
    return {at, at + 1};
  int start = at;
  while (start > 0 && KindOf(text[static_cast<size_t>(start - 1)]) == kind)
    --start;
  int end = at + 1;
  while (end < size && KindOf(text[static_cast<size_t>(end)]) == kind)
    ++end;
  return {start, end};
}
