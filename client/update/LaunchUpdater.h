#pragma once
// Hands over to the separate updater program and ends the client.
#include <string>

#include <sys/types.h>

// Copies <folder>/AutoUpdate to <folder>/AutoUpdateTmp (so the updater can replace its
// own file) and starts the copy, or the original when the copy failed, in its own
// session without arguments and without waiting. The child's id, or -1.
pid_t StartUpdater(const std::string& programFolder);

// StartUpdater on the program folder, then the client ends through CData::Exit.
void LaunchUpdater();
