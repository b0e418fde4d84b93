/*
 * Holds the account data in one process-wide object, with classes filed by month key so that a
 * month can be replaced, dropped or searched by url.
 */
#include "CUserData.h"

#include "CLogFile.h"

CUserData& CUserData::Instance() {
  static CUserData data;
  return data;
}

void CUserData::SetUser(const std::string& userId, const std::string& name, const std::string& headUrl) {
  m_userId = userId;
  m_userName = name;
  m_headUrl = headUrl;
}

void CUserData::StoreMonth(int monthKey, std::vector<ClassRecord> classes) { m_months[monthKey] = std::move(classes); }

const std::vector<ClassRecord>& CUserData::GetMonth(int monthKey) const {
  // Static, so the returned reference stays valid.
  static const std::vector<ClassRecord> none;
  auto it = m_months.find(monthKey);
  return it == m_months.end() ? none : it->second;
}

ClassRecord CUserData::FindClass(const std::string& url) const {
  // The map is sorted, so the earliest month wins for a repeated url.
  for (const auto& [key, classes] : m_months)
    for (const ClassRecord& record : classes)
      if (record.url == url)
        return record;
  TheLog().Write(1, "CUserData::FindClass", "FindClass not found url:%s", url.c_str());
  return {};
}
