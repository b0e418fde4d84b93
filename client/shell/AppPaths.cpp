/*
 * Derives the client's folders from the XDG variables, HOME and the running executable's location.
 * The data folder, program folder and program name are computed on first use and kept in
 * function-local statics, so a later change of the environment does not move them; the other
 * getters look again on each call. The first GetDataFolder call also fills a missing folder from
 * the template and applies the stored login type.
 */
#include "AppPaths.h"

#include "CSettings.h"
#include "ServerEnvironment.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/')
    return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + fallbackUnderHome;
}

std::string ExecutablePath() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  // An empty result makes GetProgramFolder fall back to ".".
  return error ? std::string() : path.string();
}

// ~/.local/share may not exist yet on a fresh account, unlike its Windows counterpart.
void CopyTemplate(const std::string& dataFolder) {
  std::error_code error;
  // An existing folder is left as it is, so the template never overwrites user data.
  if (fs::exists(dataFolder, error))
    return;
  fs::path templateFolder = GetInstallDataFolder();
  if (!fs::is_directory(templateFolder, error))
    return;
  // The copy does not create missing parents itself. Errors here are dropped, and the caller
  // returns the path either way.
  fs::create_directories(fs::path(dataFolder).parent_path(), error);
  fs::copy(templateFolder, dataFolder, fs::copy_options::recursive, error);
}

const std::string& ResolvedDataFolder() {
  static const std::string folder = [] {
    std::string path = XdgFolder("XDG_DATA_HOME", "/.local/share") + "/LumoraStu";
    CopyTemplate(path);
    return path;
  }();
  return folder;
}

}  // namespace

const std::string& GetDataFolder() {
  static std::atomic<bool> firstCallDone{false};
  // Must be complete before the settings are read: the nested call then finds a finished static
  // instead of re-entering its initializer.
  const std::string& folder = ResolvedDataFolder();
  // The settings read below comes back here for the path; the flag ends that recursion.
  if (!firstCallDone.exchange(true))
    SetServerEnvironment(CSettings::GetInt(SettingKey::LoginType, 2));
  return folder;
}

const std::string& GetProgramFolder() {
  static const std::string folder = [] {
    std::string path = ExecutablePath();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  }();
  return folder;
}

const std::string& GetProgramName() {
  static const std::string name = [] {
    std::string path = ExecutablePath();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }();
  return name;
}

std::string GetInstallDataFolder() { return GetProgramFolder() + "/LumoraStu"; }

std::string GetUpdateDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/Lumora"; }

std::string GetConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string GetRuntimeFolder() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value && value[0] == '/')
    return value;
  // May be the first use of the data folder, and then triggers its template copy and settings
  // read.
  return GetDataFolder();
}
