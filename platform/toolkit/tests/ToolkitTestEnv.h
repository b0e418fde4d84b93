#pragma once
// Shared set-up of the toolkit tests: the Qt application (offscreen) and a log catcher.
#include "CPaintManagerUI.h"
#include "UILog.h"

#include <mutex>
#include <string>
#include <vector>

namespace toolkittest {

struct TLogLine {
  int level;
  std::string func;
  std::string text;
};

// Collects the toolkit's log lines while alive.
class CLogCatcher {
public:
  CLogCatcher() {
    SetUILogSink([this](int level, const char* func, const std::string& text) {
      std::lock_guard lock(m_mutex);
      m_lines.push_back(TLogLine{level, func, text});
    });
  }
  ~CLogCatcher() { SetUILogSink(nullptr); }

  std::vector<TLogLine> Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  int Count(const std::string& needle) {
    int n = 0;
    for (const auto& line : Lines())
      n += line.text.find(needle) != std::string::npos;
    return n;
  }

private:
  std::mutex m_mutex;
  std::vector<TLogLine> m_lines;
};

inline void EnsureApp() { CPaintManagerUI::EnsureApplication(); }

// Folder holding TestSkin.xml.
inline std::wstring SkinDir() { return L"" TOOLKIT_TEST_SKIN_DIR; }

}  // namespace toolkittest
