#include "CallRecord.h"

#include <cstdlib>
#include <fstream>

CallRecord& CallRecord::Instance() {
  static CallRecord record;
  return record;
}

void CallRecord::Append(const nlohmann::json& entry) {
  const char* path = std::getenv("CLASSINSDK_RECORD_FILE");
  if (!path || !*path)
    return;
  // Replace invalid UTF-8 instead of throwing: the account comes from outside.
  std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(m_mutex);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << line;
}
