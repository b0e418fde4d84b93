#pragma once
// Hands a file or an address to the desktop's default handler (xdg-open), started without a
// shell so nothing in the location is interpreted.
#include <string>

// False when the location is empty, starts with "-" (it would reach xdg-open as an option)
// or the handler cannot be started.
bool OpenWithDesktop(const std::string& location);

// What the student is told when nothing on the machine opens pages and files.
inline constexpr wchar_t kNoDesktopOpener[] = L"没有找到打开网页和文件的程序，请安装 xdg-utils 后再试。";
