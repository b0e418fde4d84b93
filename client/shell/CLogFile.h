#pragma once
// The process-wide text log, <data folder>/LumoraStu.log: UTF-8, CR LF, one flushed
// entry per call, levels 1 information, 2 warning, 3 error. Entries also go to the
// debugger output: standard error, but only when LUMORA_DEBUG_OUTPUT is set, since a
// terminal that started the client is no debugger and a class logs a line per room event.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class CLogFile {
public:
  // Opens `path` for appending ("ab+"), restarting it empty when it is larger than
  // 1 MiB, and writes the start banner. An empty or unopenable path gives a silent log.
  explicit CLogFile(const std::string& path);
  // Writes the end banner and closes the file.
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Any thread. `function` names the reporter as "Class::Method". A message that is empty
  // or longer than 2,047 bytes is dropped whole. Level 3 appends the text of the thread's
  // errno (when non-zero) and resets errno to 0.
  void Write(int level, const char* function, const char* format, ...) __attribute__((format(printf, 4, 5)));

  bool IsOpen() const { return m_file != nullptr; }

  static constexpr std::size_t kMessageSize = 2048;
  static constexpr long kMaxSizeAtOpen = 1048576;

private:
  void WriteEntry(int level, const char* function, int lastError);
  void WriteBanner(const char* words);
  void DebugOutput(const char* text) const;

  std::FILE* m_file = nullptr;
  bool m_debugOutput = false;
  std::unique_ptr<char[]> m_message;
  std::mutex m_lock;
};

// The one log of the process, opened on first use in <data folder>/LumoraStu.log.
CLogFile& TheLog();

// The classroom engine's log callback: `text` is written verbatim, never as a format.
extern "C" void LogCallback(int level, const char* source, const char* text);

// The window toolkit's exception hook: a warning from "DuilibExceptFunc".
void DuilibExceptFunc(const wchar_t* text);
