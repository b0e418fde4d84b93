#pragma once
// Opens a web address in the desktop's default browser (xdg-open through Qt). Only
// http and https addresses are opened; false for anything else or when no browser starts.
#include <string>

bool OpenUrl(const std::string& url);
