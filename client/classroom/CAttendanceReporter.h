#pragma once
// The attendance time reports of one class: how long the student was online (every minute
// or more) and how long the class was live while the student was there (minute by minute,
// and the rest when the class pauses or ends). Times are seconds since 1970.
#include <cstdint>
#include <functional>
#include <string>

class CPelora;

class CAttendanceReporter {
public:
  static constexpr std::int64_t kPeriod = 60;

  struct Ids {
    std::int64_t userId = 0;
    std::int64_t classId = 0;
    std::string separator;
  };

  // `createdAt` starts the first online period.
  explicit CAttendanceReporter(std::int64_t createdAt) : m_lastOnline(createdAt) {}

  // Reports go to `service` with the ids `ids()` returns at the time; no service, no report.
  void SetService(CPelora* service, std::function<Ids()> ids);

  // Every class timer tick.
  void Tick(std::int64_t now, bool classLive);
  // The class state became `state` ("1" live, "2" finished, "3" break).
  void ClassStateChanged(const std::string& state, std::int64_t now);

  std::int64_t LiveStart() const { return m_liveStart; }

private:
  void ReportLive(std::int64_t seconds, std::int64_t now);

  CPelora* m_service = nullptr;
  std::function<Ids()> m_ids;
  std::int64_t m_lastOnline;
  std::int64_t m_liveStart = 0;  // 0: no live period open
};
