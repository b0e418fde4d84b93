#pragma once
// The chat tests' process: a private data folder (so the log is ours to read), and
// deployment settings whose chat picture base for the selected environment is kPictureBase.
#include <cstddef>
#include <string>

namespace chattest {

// Holds URL characters that are regular-expression metacharacters.
extern const char* const kPictureBase;

// Lines the process log gained since construction.
class LogTail {
public:
  LogTail();
  std::string Text() const;

private:
  std::size_t m_start;
};

}  // namespace chattest
