/*
 * Starts xdg-open as a separate process and returns without waiting for it, so success means only
 * that it was started.
 */
#include "DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool OpenWithDesktop(const std::string& location) {
  if (location.empty() || location[0] == '-')
    return false;
  std::string program = "xdg-open";
  std::string argument = location;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    return false;
  // Collects the exit status so the finished child does not stay a zombie, while the caller goes
  // on.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
