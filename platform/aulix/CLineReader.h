#pragma once
// Splits a byte stream into lines ("\n", an optional "\r" before it is dropped) and never
// holds more than a cap: a line longer than that is dropped up to its end, so one line a
// peer should not have sent costs that line only, and the lines after it still arrive.
#include <functional>
#include <string>
#include <string_view>

class CLineReader {
public:
  explicit CLineReader(size_t maxLine) : m_maxLine(maxLine) {}

  // Calls `onLine` for every complete line in the stream so far, and `onOverlong` once for
  // each line that outgrows the cap, as soon as it does (its end may come much later).
  void Feed(const char* data, size_t size, const std::function<void(std::string_view)>& onLine,
            const std::function<void()>& onOverlong);
  void Reset();

private:
  size_t m_maxLine;
  std::string m_pending;
  bool m_skipping = false;  // inside an over-long line: drop bytes up to its end
};
