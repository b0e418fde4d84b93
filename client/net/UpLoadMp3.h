#pragma once
// The classroom's entry to the voice upload: the result goes to the window the session
// data keeps, with the session's upload parameter.
#include <string>

// GUI thread; returns at once. `value` is the recording's length in seconds.
void UpLoadMp3(const std::string& localPath, int value);
