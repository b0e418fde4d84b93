/*
 * Switches autostart on and off by writing or deleting one desktop entry in the user's autostart
 * folder. The file decides and the AutoStart setting follows: both switches touch the setting only
 * after the file operation succeeded, and IsEnabled looks at the file alone. Enable builds the
 * text with the program path quoted for the Exec key and replaces the entry through a temporary
 * file.
 */
#include "CAutoStart.h"

#include "AppPaths.h"
#include "CLogFile.h"
#include "CSettings.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr char kReporter[] = "CSettingAppDlg::Notify";

std::string AutostartFolder() { return GetConfigHome() + "/autostart"; }

// Desktop-entry Exec quoting: reserved characters force double quotes, inside which
// '"', '`', '$' and '\' are escaped; the value's own escaping doubles the backslashes.
std::string QuoteExec(const std::string& path) {
  if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos)
    return path;
  std::string quoted = "\"";
  for (char c : path) {
    // Two backslashes go before the character, so "$" is stored as \\$; a backslash gets three
    // more and ends up as four.
    if (c == '"' || c == '`' || c == '$')
      quoted += "\\\\";
    if (c == '\\')
      quoted += "\\\\\\";
    quoted += c;
  }
  return quoted + "\"";
}

bool WriteWhole(const std::string& path, const std::string& text) {
  // Written beside the target and renamed over it, so a failed write leaves the earlier entry
  // intact.
  std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file)
    return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors of the final flush.
  written = std::fclose(file) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
    return true;
  // std::remove may change errno, which Enable logs after the return.
  int error = errno;
  std::remove(temporary.c_str());
  errno = error;
  return false;
}

}  // namespace

std::string CAutoStart::EntryPath() { return AutostartFolder() + "/LumoraStu.desktop"; }

std::string CAutoStart::EntryText() {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Lumora\n"
         "Exec=" + QuoteExec(GetProgramFolder() + "/lumora") + " --login\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool CAutoStart::Enable() {
  std::error_code error;
  std::filesystem::create_directories(AutostartFolder(), error);
  if (error) {
    TheLog().Write(2, kReporter, "RegOpenKeyEx failed: %d", error.value());
    return false;
  }
  if (!WriteWhole(EntryPath(), EntryText())) {
    TheLog().Write(2, kReporter, "RegSetValueEx failed: %d", errno);
    return false;
  }
  CSettings::SetInt(SettingKey::AutoStart, 1);
  return true;
}

bool CAutoStart::Disable() {
  if (unlink(EntryPath().c_str()) != 0 && errno != ENOENT) {
    TheLog().Write(2, kReporter, "RegDeleteValue failed: %d", errno);
    return false;
  }
  CSettings::SetInt(SettingKey::AutoStart, 0);
  return true;
}

bool CAutoStart::IsEnabled() {
  std::error_code error;
  return std::filesystem::exists(EntryPath(), error);
}
