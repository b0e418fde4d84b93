#pragma once
// The folder a client writes its window pictures to (LUMORA_SNAPSHOT_DIR): "shot-0001.png",
// "shot-0002.png", ..., each written whole before the next one starts.
#include <filesystem>
#include <string>

namespace testsupport {

class SnapshotFolder {
public:
  explicit SnapshotFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  const std::filesystem::path& Folder() const { return m_folder; }
  // Pictures begun so far; the last one may still be being written.
  int Count() const;
  std::filesystem::path Picture(int number) const;

private:
  std::filesystem::path m_folder;
};

}  // namespace testsupport
