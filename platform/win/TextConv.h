#pragma once
// UTF-8 <-> wide text. Every narrow string of the port is UTF-8; wide text holds one
// wchar_t per code point. Malformed input becomes U+FFFD instead of being dropped.
#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
