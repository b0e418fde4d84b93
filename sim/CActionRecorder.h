#pragma once
// Appends what students sent as JSON lines ({"t": ms since start, "user": ID, ...}).
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>

class CActionRecorder {
public:
  // An empty path records nothing.
  bool Open(const std::string& path);
  void Record(const std::string& user, const nlohmann::json& action);

private:
  std::mutex m_mutex;
  std::ofstream m_out;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
