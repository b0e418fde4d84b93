#pragma once
// The one place where the network and update services reach the shell: the log, the
// settings, the program paths and the deployment values.
#include <string>

void NetLog(int level, const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The client's per-user data folder.
std::string DataFolder();
