#pragma once
// The word a double-click selects, shared by the edit boxes.
#include <string>
#include <utility>

// [start, end) of the run of characters around `index` that share its kind (letters and
// digits, spaces, or anything else one by one). An index at the end takes the last character.
std::pair<int, int> WordAt(const std::wstring& text, int index);
