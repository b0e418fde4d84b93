#pragma once
// What the account side keeps for the process: the classes of each month fetched so far
// (month key year * 100 + month), the logged-in user's name and head picture, and the
// user web-service object that the classroom window made. Used on the GUI thread only.
#include "ClassRecord.h"

#include <map>
#include <string>
#include <vector>

class CPelora;

class CUserData {
public:
  static CUserData& Instance();

  // Not owned: the classroom window creates and releases the service.
  void SetService(CPelora* service) { m_service = service; }
  CPelora* GetService() const { return m_service; }

  void SetUser(const std::string& userId, const std::string& name, const std::string& headUrl);
  const std::string& GetUserId() const { return m_userId; }
  const std::string& GetUserName() const { return m_userName; }
  const std::string& GetHeadUrl() const { return m_headUrl; }

  void StoreMonth(int monthKey, std::vector<ClassRecord> classes);
  bool HasMonth(int monthKey) const { return m_months.count(monthKey) != 0; }
  // Empty when the month is not cached.
  const std::vector<ClassRecord>& GetMonth(int monthKey) const;
  void RemoveMonth(int monthKey) { m_months.erase(monthKey); }
  // Forgets every month (logout).
  void ClearMonths() { m_months.clear(); }

  // A copy of the first record with exactly this url in any month; an empty record (and a
  // log line) when none has it.
  ClassRecord FindClass(const std::string& url) const;

private:
  CUserData() = default;

  CPelora* m_service = nullptr;
  std::string m_userId;
  std::string m_userName;
  std::string m_headUrl;
  std::map<int, std::vector<ClassRecord>> m_months;
};
