#pragma once
// Hands a file or an address to the desktop's default handler (xdg-open), started without a
// shell so nothing in the location is interpreted.
#include <string>
#include <string_view>

// False when the location is empty, starts with "-" (it would reach xdg-open as an option)
// or the handler cannot be started.
bool OpenWithDesktop(const std::string& location);
// Whether a location is a web address: its scheme is http or https, in any case.
bool IsWebAddress(std::string_view location);
