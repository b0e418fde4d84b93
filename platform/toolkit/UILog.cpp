/*
 * Formats toolkit log lines and exception reports and routes them to the registered callbacks,
 * which share one mutex. An exception report without a hook falls back to the log, and a log line
 * without a sink falls back to standard error.
 */
#include "UILog.h"

#include "TextConv.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

struct SHooks {
  std::mutex mutex;
  UILogSink sink;
  UIExceptionHook exceptionHook;
};

SHooks& Hooks() {
  static SHooks hooks;
  return hooks;
}

}  // namespace

void SetUILogSink(UILogSink sink) {
  std::lock_guard lock(Hooks().mutex);
  Hooks().sink = std::move(sink);
}

void SetUIExceptionHook(UIExceptionHook hook) {
  std::lock_guard lock(Hooks().mutex);
  Hooks().exceptionHook = std::move(hook);
}

void UILog(int level, const char* func, const char* format, ...) {
  // Longer messages are cut to 2047 bytes plus the terminator.
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  UILogSink sink;
  {
    // The sink is copied under the lock and called after it is released, so a sink that logs again
    // does not deadlock on this mutex.
    std::lock_guard lock(Hooks().mutex);
    sink = Hooks().sink;
  }
  if (sink) {
    sink(level, func, buffer);
    return;
  }
  std::fprintf(stderr, "[toolkit %d] %s: %s\n", level, func, buffer);
}

void UIReportException(const char* where, const char* what) {
  UIExceptionHook hook;
  {
    std::lock_guard lock(Hooks().mutex);
    hook = Hooks().exceptionHook;
  }
  std::string text = std::string(where) + ": " + what;
  if (hook) {
    hook(Utf8ToWide(text));
    return;
  }
  UILog(2, "UIReportException", "%s", text.c_str());
}
