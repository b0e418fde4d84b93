/*
 * Appends timestamped entries to a text file and copies them to standard error on request. Write
 * formats a message into one shared buffer under the lock, and WriteEntry lays it out by level and
 * flushes it. LogCallback and DuilibExceptFunc pass reports from elsewhere to the shared log of
 * TheLog. The caller's errno is saved on entry and put back, except after a written level 3 entry.
 */
#include "CLogFile.h"

#include "AppPaths.h"
#include "TextConv.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string ErrorText(int error) {
  char buffer[256] = {};
  // This form of strerror_r returns the text, which need not be in `buffer`, so the returned
  // pointer is the one to use.
  return strerror_r(error, buffer, sizeof(buffer));
}

}  // namespace

// The environment variable is looked up only here; setting it later does not change an existing
// log.
CLogFile::CLogFile(const std::string& path)
    : m_debugOutput(std::getenv("LUMORA_DEBUG_OUTPUT") != nullptr), m_message(new char[kMessageSize]()) {
  if (path.empty())
    return;
  m_file = std::fopen(path.c_str(), "ab+");
  if (!m_file)
    return;
  // The position after opening in append mode need not be the end, so ftell gives the size only
  // after this seek.
  std::fseek(m_file, 0, SEEK_END);
  if (std::ftell(m_file) > kMaxSizeAtOpen) {
    std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "wb+");
  }
  if (m_file)
    WriteBanner("日志开始");
}

CLogFile::~CLogFile() {
  if (!m_file)
    return;
  WriteBanner("日志结束");
  std::fclose(m_file);
}

// The caller must have checked that m_file is open.
void CLogFile::WriteBanner(const char* words) {
  std::fprintf(m_file, "********************%s%s************************\r\n", words, LocalTimeText().c_str());
  std::fflush(m_file);
}

void CLogFile::DebugOutput(const char* text) const {
  if (m_debugOutput)
    std::fputs(text, stderr);
}

void CLogFile::Write(int level, const char* function, const char* format, ...) {
  // Taken first: formatting and locking must not hide the caller's error.
  int lastError = errno;
  // Held until the entry is complete, as it guards both the shared buffer and the several writes
  // that make up one line.
  std::lock_guard guard(m_lock);
  std::memset(m_message.get(), 0, kMessageSize);
  std::va_list args;
  va_start(args, format);
  int length = std::vsnprintf(m_message.get(), kMessageSize, format, args);
  va_end(args);
  // vsnprintf returns the length the whole message needs: 2047 still fits with its terminator,
  // 2048 would be cut and is dropped.
  if (length <= 0 || static_cast<std::size_t>(length) >= kMessageSize || !m_file) {
    errno = lastError;
    return;
  }
  WriteEntry(level, function ? function : "", lastError);
}

// Runs with m_lock held and m_file open. A level outside 1 to 3 writes nothing to the file, but
// its message still reaches the debug output.
void CLogFile::WriteEntry(int level, const char* function, int lastError) {
  std::string time = LocalTimeText();
  int thread = static_cast<int>(gettid());
  const char* message = m_message.get();
  if (level == 1) {
    std::fprintf(m_file, "%s [%d]%s:\t\t%s\r\n", time.c_str(), thread, function, message);
  } else if (level == 2) {
    std::fprintf(m_file, "%s warning>>> [%d]%s:\t\t%s\r\n", time.c_str(), thread, function, message);
    DebugOutput("warning >>>");
  } else if (level == 3) {
    // Leaves the line open; either the error text or a bare CR LF below ends it.
    std::fprintf(m_file, "%s Error>>>>> [%d]%s:\t\t%s ", time.c_str(), thread, function, message);
    if (lastError != 0) {
      std::string text = ErrorText(lastError);
      std::fprintf(m_file, "LastError info: %s\r\n", text.c_str());
      DebugOutput("Error >>>>>");
      DebugOutput(text.c_str());
    } else {
      std::fputs("\r\n", m_file);
    }
  }
  DebugOutput(message);
  DebugOutput("\r\n");
  std::fflush(m_file);
  // The calls above may have changed errno. Clearing it after level 3 keeps a later entry from
  // reporting the same error again.
  errno = level == 3 ? 0 : lastError;
}

CLogFile& TheLog() {
  static CLogFile log(GetDataFolder() + "/LumoraStu.log");
  return log;
}

extern "C" void LogCallback(int level, const char* source, const char* text) {
  // A null text becomes an empty message, which Write drops.
  TheLog().Write(level, source, "%s", text ? text : "");
}

void DuilibExceptFunc(const wchar_t* text) {
  std::string narrow = WideToUtf8(text ? text : L"");
  TheLog().Write(2, "DuilibExceptFunc", "%s", narrow.c_str());
}
