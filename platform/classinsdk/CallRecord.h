#pragma once
// Appends one JSON object per line to the file named by CLASSINSDK_RECORD_FILE, so that a
// test can see every call the SDK received. Safe to use from any thread.
#include <nlohmann/json.hpp>

#include <mutex>

class CallRecord {
public:
  static CallRecord& Instance();

  // Writes `entry` as one line and closes the file again, so a reader never sees half a line
  // for long. Does nothing when the variable is unset or the file cannot be opened.
  void Append(const nlohmann::json& entry);

private:
  CallRecord() = default;

  std::mutex m_mutex;
};
