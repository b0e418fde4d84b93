#include "DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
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
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

bool IsWebAddress(std::string_view location) {
  auto startsWith = [location](std::string_view scheme) {
    if (location.size() < scheme.size())
      return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(location[i])) != scheme[i])
        return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}
