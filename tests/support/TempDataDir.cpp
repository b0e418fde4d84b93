/*
 * Creates a temporary folder, points three XDG variables into it and remembers their former
 * values, which the destructor restores before it deletes the folder. The environment belongs to
 * the whole process, so objects whose lifetimes overlap must end in reverse order. Two free
 * functions read and write whole files in binary mode.
 */
#include "TempDataDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDataDir::TempDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  m_root = pattern;
  for (const auto& dir : {DataHome(), ConfigHome(), RuntimeDir()})
    std::filesystem::create_directories(dir);
  // Mode 0700, which the XDG convention demands of a runtime folder.
  std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
  SetVar("XDG_DATA_HOME", DataHome());
  SetVar("XDG_CONFIG_HOME", ConfigHome());
  SetVar("XDG_RUNTIME_DIR", RuntimeDir());
}

TempDataDir::~TempDataDir() {
  for (const auto& [name, value] : m_saved) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

void TempDataDir::SetVar(const char* name, const std::filesystem::path& value) {
  const char* old = std::getenv(name);
  // nullopt records that the variable was unset, so the destructor removes it instead of leaving
  // it empty. emplace keeps the first value saved for a name.
  m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace testsupport
