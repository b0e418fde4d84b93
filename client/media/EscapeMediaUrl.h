#pragma once
// Percent-escapes a media address byte by byte so libvlc reads it as one location: letters,
// digits and "-_.~/:" stay, a space becomes "%20", every other byte "%XX" (uppercase).
#include <string>
#include <string_view>

std::string EscapeMediaUrl(std::string_view url);
