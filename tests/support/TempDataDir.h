#pragma once
// A private, empty per-user environment for one test: XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR point into a fresh temporary folder that is removed afterwards.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class TempDataDir {
public:
  TempDataDir();
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path DataHome() const { return m_root / "data"; }
  std::filesystem::path ConfigHome() const { return m_root / "config"; }
  std::filesystem::path RuntimeDir() const { return m_root / "run"; }

private:
  void SetVar(const char* name, const std::filesystem::path& value);

  std::filesystem::path m_root;
  std::map<std::string, std::optional<std::string>> m_saved;
};

// Writes `content` to `path`, creating parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& content);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace testsupport
