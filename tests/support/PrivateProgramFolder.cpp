/*
 * Builds a temporary folder that mirrors BinDir(): the named programs and the template folder
 * become real copies, every other entry a symlink. The destructor deletes the whole tree.
 */
#include "PrivateProgramFolder.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr const char* kTemplateFolder = "LumoraStu";

}  // namespace

PrivateProgramFolder::PrivateProgramFolder(const std::vector<std::string>& programs) {
  // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path() / "lumora-program-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  m_root = pattern;
  for (const auto& entry : fs::directory_iterator(BinDir())) {
    std::string name = entry.path().filename().string();
    fs::path target = m_root / name;
    if (std::find(programs.begin(), programs.end(), name) != programs.end())
      fs::copy_file(entry.path(), target);
    else if (name == kTemplateFolder)
      fs::copy(entry.path(), target, fs::copy_options::recursive);
    else
      fs::create_symlink(entry.path(), target);
  }
}

PrivateProgramFolder::~PrivateProgramFolder() {
  std::error_code ignored;
  // remove_all deletes symlinks without following them, so the linked originals stay. The error
  // code overload keeps the destructor from throwing.
  fs::remove_all(m_root, ignored);
}

}  // namespace testsupport
