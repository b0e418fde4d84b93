/*
 * Formats in two passes, first measuring and then writing, so a line has no fixed length limit.
 */
#include "CPeloraLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void CPeloraLog::Write(int level, const char* tag, const char* format, ...) const {
  if (!m_callback)
    return;
  va_list args;
  va_start(args, format);
  // Measuring uses up an argument list, so it gets a copy.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  m_callback(level, tag, text.c_str());
}
