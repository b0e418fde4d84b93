#pragma once
// Parsing of skin attribute values: rectangles, sizes, colours, flags and picture specs.
#include "WinTypes.h"

#include <string>
#include <utility>
#include <vector>

// A picture reference: either a bare file name or "file='x.png' source='l,t,r,b' dest='l,t,r,b'".
struct TImageSpec {
  std::wstring file;
  RECT source;  // part of the picture; empty = whole picture
  RECT dest;    // relative to the control; empty = whole control
  bool hasSource = false;
  bool hasDest = false;
  bool Empty() const { return file.empty(); }
  bool operator==(const TImageSpec& other) const {
    return file == other.file && hasSource == other.hasSource && hasDest == other.hasDest &&
           (!hasSource || source == other.source) && (!hasDest || dest == other.dest);
  }
};

namespace uiattr {

long ToInt(const std::wstring& value, long fallback = 0);
bool ToBool(const std::wstring& value);
RECT ToRect(const std::wstring& value);
SIZE ToSize(const std::wstring& value);
// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB" or decimal.
DWORD ToColor(const std::wstring& value);
TImageSpec ToImageSpec(const std::wstring& value);
// Splits `name="value" name2='value2'` lists (default attributes, picture specs).
std::vector<std::pair<std::wstring, std::wstring>> SplitList(const std::wstring& list);

}  // namespace uiattr
