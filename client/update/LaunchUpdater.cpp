/*
 * Starts the updater program from a copy of its file where possible, and only then ends the
 * client, since nothing could be spawned after the exit.
 */
#include "LaunchUpdater.h"

#include "AppPaths.h"
#include "CData.h"
#include "CLogFile.h"

#include <filesystem>

#include <spawn.h>

extern char** environ;

namespace fs = std::filesystem;

pid_t StartUpdater(const std::string& programFolder) {
  std::string updater = programFolder + "/AutoUpdate";
  std::string copy = programFolder + "/AutoUpdateTmp";
  std::error_code error;
  bool copied = fs::copy_file(updater, copy, fs::copy_options::overwrite_existing, error);
  std::string program = copied ? copy : updater;

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session takes the child out of the client's process group, so signals sent to that group
  // miss it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, so that value is logged.
  int failed = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    TheLog().Write(2, "LaunchUpdater", "cannot start %s: %d", program.c_str(), failed);
    return -1;
  }
  return pid;
}

void LaunchUpdater() {
  StartUpdater(GetProgramFolder());
  CData::Instance().Exit();
}
