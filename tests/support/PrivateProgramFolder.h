#pragma once
// A program folder of one test's own for starting built programs. Settings writes are
// mirrored into the program folder's install template, so tests that started the shared
// build/bin copy would leak settings into each other's first runs. The programs are copied
// (a program's folder is where its executable lies), the template is copied, and
// everything else is linked from build/bin.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class PrivateProgramFolder {
public:
  // Copies `programs` (names in build/bin); throws std::runtime_error on failure.
  explicit PrivateProgramFolder(const std::vector<std::string>& programs = {"lumora"});
  ~PrivateProgramFolder();
  PrivateProgramFolder(const PrivateProgramFolder&) = delete;
  PrivateProgramFolder& operator=(const PrivateProgramFolder&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path Program(const std::string& name = "lumora") const { return m_root / name; }

private:
  std::filesystem::path m_root;
};

}  // namespace testsupport
