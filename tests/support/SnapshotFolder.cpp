/*
 * Counts pictures by probing numbered names from 1 until one is missing: with 1, 2 and 4 present
 * the count is 2.
 */
#include "SnapshotFolder.h"

#include <cstdio>

namespace testsupport {

int SnapshotFolder::Count() const {
  int count = 0;
  while (std::filesystem::exists(Picture(count + 1)))
    ++count;
  return count;
}

std::filesystem::path SnapshotFolder::Picture(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "shot-%04d.png", number);
  return m_folder / name;
}

}  // namespace testsupport
