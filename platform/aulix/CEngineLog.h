#pragma once
// The engine's log: formats a line and hands it to the host's log callback.
#include "AulixTypes.h"

#include <atomic>

class CEngineLog {
public:
  static void SetCallback(AulixLogCallback callback);
  static void Write(int level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
  static std::atomic<AulixLogCallback> s_callback;
};

#define AULIX_INFO(tag, ...) CEngineLog::Write(kAulixLogInfo, tag, __VA_ARGS__)
#define AULIX_WARN(tag, ...) CEngineLog::Write(kAulixLogWarning, tag, __VA_ARGS__)
#define AULIX_ERROR(tag, ...) CEngineLog::Write(kAulixLogError, tag, __VA_ARGS__)
