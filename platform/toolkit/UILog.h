#pragma once
// The toolkit's log sink and exception hook. The client registers its log writer and its
// exception function at start-up; until then lines go to standard error.
#include <functional>
#include <string>

// level: 1 information, 2 warning, 3 error; func names the reporting function "Class::Method".
using UILogSink = std::function<void(int level, const char* func, const std::string& text)>;
using UIExceptionHook = std::function<void(const std::wstring& text)>;

void SetUILogSink(UILogSink sink);
void SetUIExceptionHook(UIExceptionHook hook);

void UILog(int level, const char* func, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Reports an exception that escaped an event handler through the hook (or the log).
void UIReportException(const char* where, const char* what);

// Runs `fn`, turning any exception into a report, so one faulty handler never ends the
// program. Returns false when `fn` threw.
template <typename Fn>
bool UIGuard(const char* where, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    UIReportException(where, e.what());
  } catch (...) {
    UIReportException(where, "unknown exception");
  }
  return false;
}
