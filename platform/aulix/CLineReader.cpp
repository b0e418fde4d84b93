#include "CLineReader.h"

bool CLineReader::Feed(const char* data, size_t size, const std::function<void(std::string_view)>& onLine) {
  size_t scanFrom = m_pending.size();
  m_pending.append(data, size);
  size_t lineStart = 0;
  for (;;) {
    size_t end = m_pending.find('\n', scanFrom);
    if (end == std::string::npos)
      break;
    if (end - lineStart > m_maxLine)
      return false;
    std::string_view line(m_pending.data() + lineStart, end - lineStart);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    onLine(line);
    lineStart = end + 1;
    scanFrom = lineStart;
  }
  m_pending.erase(0, lineStart);
  return m_pending.size() <= m_maxLine;
}
