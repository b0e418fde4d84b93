/*
 * Writes log lines to stderr and works out the data folder from the environment.
 */
#include "ShellAccess.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Interim forms until the shell's log and paths are merged in.
void NetLog(int level, const char* function, const char* format, ...) {
  std::fprintf(stderr, "[%d]%s:\t\t", level, function);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset. With HOME missing too, the result is
  // "/.local/share/LumoraStu".
  if (xdg && *xdg)
    return std::string(xdg) + "/LumoraStu";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/LumoraStu";
}
