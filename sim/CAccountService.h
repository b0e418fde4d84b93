#pragma once
// The account service of the user web-service stand-in: login, a user's classes by
// month, entering a class (which answers with its launch string) and attendance reports.
#include "CActionRecorder.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <string>

class CAccountService {
public:
  using json = nlohmann::json;

  // `accounts`: [{"user", "password", "userId", "name"}]; `schedule`: extra classes;
  // `classId` the class of the room (every listed class enters it).
  // `inRoom` tells whether a student is in the room; such a student may report attendance
  // without an account login (it came by a launch link). None: every report needs a login.
  CAccountService(json accounts, json schedule, std::string classId, std::string httpBase, CActionRecorder& recorder,
                  std::function<bool(const std::string& userId)> inRoom = nullptr);

  void Register(httplib::Server& server);

  // The classes of a month: the scenario's own plus a generated plan around today.
  json MonthClasses(int monthKey) const;

private:
  void Login(const httplib::Request& request, httplib::Response& response);
  void Classes(const httplib::Request& request, httplib::Response& response);
  void Enter(const httplib::Request& request, httplib::Response& response);
  void Report(const httplib::Request& request, httplib::Response& response);
  // The account a request's bearer token belongs to; answers 401 itself when none.
  const json* Authorised(const httplib::Request& request, httplib::Response& response);
  std::string LaunchString(const json& account) const;
  // A schedule entry {"quietMonth": n} leaves the month n months from now without the
  // generated plan.
  bool IsQuietMonth(int monthKey) const;

  const json m_accounts;
  const json m_schedule;
  const std::string m_classId;
  const std::string m_httpBase;
  CActionRecorder& m_recorder;
  const std::function<bool(const std::string&)> m_inRoom;
  std::mutex m_mutex;
  std::map<std::string, size_t> m_tokens;  // token -> account index
};
