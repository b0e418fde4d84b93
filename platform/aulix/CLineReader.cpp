/*
 * Scans each chunk for newlines and joins lines split across chunks in `m_pending`. State carries
 * over between calls, so chunks must come in stream order, with a Reset before a new stream.
 */
#include "CLineReader.h"

#include <cstring>

void CLineReader::Feed(const char* data, size_t size, const std::function<void(std::string_view)>& onLine,
                       const std::function<void()>& onOverlong) {
  const char* end = data + size;
  while (data < end) {
    const auto* newline = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
    const char* lineEnd = newline ? newline : end;
    size_t piece = static_cast<size_t>(lineEnd - data);
    // Tested before appending, so the pending text never outgrows the cap; a "\r" counts towards
    // it.
    if (!m_skipping && m_pending.size() + piece > m_maxLine) {
      m_pending.clear();
      m_skipping = true;
      onOverlong();
    }
    if (!newline) {
      if (!m_skipping)
        m_pending.append(data, piece);
      return;
    }
    if (m_skipping) {
      m_skipping = false;
    } else {
      // Most lines arrive whole in one read: those go out without a copy.
      std::string_view line(data, piece);
      if (!m_pending.empty()) {
        m_pending.append(data, piece);
        line = m_pending;
      }
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      // The view points into `data` or `m_pending` and holds only during this call.
      onLine(line);
      m_pending.clear();
    }
    data = newline + 1;
  }
}

void CLineReader::Reset() {
  m_pending.clear();
  m_skipping = false;
}
