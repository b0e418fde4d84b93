#pragma once
// Formats a log line and hands it to the host's log function (none: dropped).
#include "PeloraApi.h"

class CPeloraLog {
public:
  explicit CPeloraLog(PeloraLogCallback callback) : m_callback(callback) {}
  void Write(int level, const char* tag, const char* format, ...) const __attribute__((format(printf, 4, 5)));

private:
  PeloraLogCallback m_callback;
};
