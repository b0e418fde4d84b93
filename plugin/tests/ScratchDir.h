#pragma once
// A fresh temporary folder for generated media, removed with the object. Unlike
// TempDataDir it leaves the XDG variables alone, which libpulse needs to find a user's server.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace cinevotest {

class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cinevo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path operator/(const std::filesystem::path& name) const { return m_root / name; }
  const std::filesystem::path& Root() const { return m_root; }

private:
  std::filesystem::path m_root;
};

}  // namespace cinevotest
