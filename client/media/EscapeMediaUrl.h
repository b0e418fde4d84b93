#pragma once
// Makes a media address one valid URL for libvlc without changing what it names: what a URL
// may hold stays as it is (letters, digits, "-._~", the delimiters ":/?#[]@!$&'()*+,;=" and
// escapes already made, "%" and two hex digits); a space becomes "%20" and every other byte,
// including every byte of 128 or more, "%XX" (uppercase).
#include <string>
#include <string_view>

std::string EscapeMediaUrl(std::string_view url);
