/*
 * Turns clock ticks and class state changes into attendance reports to a CPelora service. Tick
 * reports online time once kPeriod has passed and live time while the class is live;
 * ClassStateChanged opens a live period and reports what is left of it. Live reports go through
 * ReportLive, which starts the next period at the current time. The period starts move on even
 * without a service, so such time is not reported later.
 */
#include "CAttendanceReporter.h"

#include "CPelora.h"

void CAttendanceReporter::SetService(CPelora* service, std::function<Ids()> ids) {
  m_service = service;
  m_ids = std::move(ids);
}

void CAttendanceReporter::Tick(std::int64_t now, bool classLive) {
  // Late ticks lose nothing: with the last report at 1000, a tick at 1059 does nothing and one at
  // 1065 reports 65 seconds.
  if (now - m_lastOnline >= kPeriod) {
    if (m_service) {
      Ids ids = m_ids();
      m_service->ReportOnlineTime(ids.userId, ids.separator, ids.classId, now - m_lastOnline, m_lastOnline, now);
    }
    m_lastOnline = now;
  }
  if (classLive && m_liveStart && now - m_liveStart >= kPeriod)
    ReportLive(kPeriod, now);
}

void CAttendanceReporter::ClassStateChanged(const std::string& state, std::int64_t now) {
  if (state == "1") {
    m_liveStart = now;
  } else if ((state == "2" || state == "3") && m_liveStart && now - m_liveStart > 0) {
    ReportLive(now - m_liveStart, now);
  }
}

void CAttendanceReporter::ReportLive(std::int64_t seconds, std::int64_t now) {
  if (m_service) {
    Ids ids = m_ids();
    m_service->ReportLiveTime(ids.userId, ids.separator, ids.classId, seconds, m_liveStart, now);
  }
  m_liveStart = now;
}
