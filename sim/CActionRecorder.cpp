/*
 * Turns each action into one JSON line stamped with the user and the milliseconds since
 * construction, then appends and flushes it under a lock; without an open file it writes nothing.
 */
#include "CActionRecorder.h"

bool CActionRecorder::Open(const std::string& path) {
  if (path.empty())
    return true;
  m_out.open(path, std::ios::app);
  return m_out.good();
}

void CActionRecorder::Record(const std::string& user, const nlohmann::json& action) {
  nlohmann::json line = action.is_object() ? action : nlohmann::json{{"raw", action}};
  line["t"] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
  line["user"] = user;
  std::lock_guard lock(m_mutex);
  if (!m_out.is_open())
    return;
  m_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  m_out.flush();
}
