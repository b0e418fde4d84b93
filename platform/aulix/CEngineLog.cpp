/*
 * Measures the formatted text first, then formats it into a string of that size for the callback.
 * The callback is atomic, so setting it may overlap a write.
 */
#include "CEngineLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

std::atomic<AulixLogCallback> CEngineLog::s_callback{nullptr};

void CEngineLog::SetCallback(AulixLogCallback callback) { s_callback.store(callback); }

void CEngineLog::Write(int level, const char* tag, const char* format, ...) {
  AulixLogCallback callback = s_callback.load();
  if (!callback)
    return;
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so it works on a copy.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  callback(level, tag, text.c_str());
}
