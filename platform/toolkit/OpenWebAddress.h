#pragma once
// Opens a web page in the desktop's default browser. Only http and https addresses are
// opened: nothing else (files, other schemes, programs) is handed to the desktop.
#include <string>

// False when the address is not http(s) or the desktop refused it.
bool OpenWebAddress(const std::string& url);
// True for an absolute http or https address with a host.
bool IsWebAddress(const std::string& url);
