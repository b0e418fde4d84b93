#pragma once
// Splits a byte stream into lines ("\n", an optional "\r" before it is dropped) and
// refuses lines longer than a cap, so a peer cannot make the engine buffer without end.
#include <functional>
#include <string>
#include <string_view>

class CLineReader {
public:
  explicit CLineReader(size_t maxLine) : m_maxLine(maxLine) {}

  // Calls `onLine` for every complete line in the stream so far. False once a line
  // (complete or still growing) exceeds the cap; the reader must then be Reset.
  bool Feed(const char* data, size_t size, const std::function<void(std::string_view)>& onLine);
  void Reset() { m_pending.clear(); }

private:
  size_t m_maxLine;
  std::string m_pending;
};
