/*
 * Answers the simulator's account requests over HTTP: login, the classes of a month, entering a
 * class and reports. Login hands out a random token that maps to an index in the account list, and
 * the later requests find their account through it. Classes come from the configured schedule,
 * filled up with generated ones around the current time. Logins, entries and reports go to the
 * recorder. The token map is shared between request threads and is guarded by the mutex.
 */
#include "CAccountService.h"

#include "CJsonParser.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

using json = nlohmann::json;

void Answer(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  Answer(response, status, {{"message", message}});
}

// Four 32-bit values become 32 hex digits. Each write ends with a terminator that the next one
// overwrites, and the last lands in text[32].
std::string RandomToken() {
  std::random_device device;
  char text[33];
  for (int k = 0; k < 4; ++k)
    std::snprintf(text + k * 8, 9, "%08x", device());
  return text;
}

// Works on UTF-8 bytes, so one Chinese character becomes three escapes: 王 gives %E7%8E%8B. The
// unsigned type keeps bytes above 127 valid for isalnum and two digits long.
std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::int64_t LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  when.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&when));
}

std::string TimeText(std::int64_t start, std::int64_t end) {
  char text[32];
  std::time_t a = static_cast<std::time_t>(start), b = static_cast<std::time_t>(end);
  std::tm first{}, last{};
  localtime_r(&a, &first);
  localtime_r(&b, &last);
  std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", first.tm_hour, first.tm_min, last.tm_hour, last.tm_min);
  return text;
}

// Year and month as one number in local time: March 2024 is 202403.
int MonthKeyOf(std::int64_t time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  return (local.tm_year + 1900) * 100 + local.tm_mon + 1;
}

}  // namespace

// The recorder is held by reference and must outlive the service. inRoom may be empty; Report then
// accepts no one without a login.
CAccountService::CAccountService(json accounts, json schedule, std::string classId, std::string httpBase,
                                 CActionRecorder& recorder, std::function<bool(const std::string&)> inRoom)
    : m_accounts(std::move(accounts)), m_schedule(std::move(schedule)), m_classId(std::move(classId)),
      m_httpBase(std::move(httpBase)), m_recorder(recorder), m_inRoom(std::move(inRoom)) {}

// The handlers capture this, so the service must live as long as the server can deliver requests.
void CAccountService::Register(httplib::Server& server) {
  server.Post("/account/login", [this](const auto& q, auto& r) { Login(q, r); });
  server.Get("/account/classes", [this](const auto& q, auto& r) { Classes(q, r); });
  server.Post("/account/enter", [this](const auto& q, auto& r) { Enter(q, r); });
  server.Post("/account/report", [this](const auto& q, auto& r) { Report(q, r); });
}

void CAccountService::Login(const httplib::Request& request, httplib::Response& response) {
  json body = CJsonParser::Parse(request.body);
  if (body.is_discarded() || !body.is_object() || !body.contains("user") || !body["user"].is_string() ||
      !body.contains("password") || !body["password"].is_string())
    return Refuse(response, 400, "请求格式错误");
  // The first matching account wins. The token stores its index, so the order of m_accounts must
  // not change while tokens exist.
  for (size_t k = 0; k < m_accounts.size(); ++k) {
    const json& account = m_accounts[k];
    if (account.value("user", "") != body["user"] || account.value("password", "") != body["password"])
      continue;
    std::string token = RandomToken();
    {
      std::lock_guard lock(m_mutex);
      m_tokens[token] = k;
    }
    m_recorder.Record(account.value("userId", ""), {{"type", "accountLogin"}, {"account", body["user"]}});
    return Answer(response, 200,
                  {{"userId", account.value("userId", "")},
                   {"name", account.value("name", "")},
                   {"avatar", m_httpBase + "/pictures/avatar.png"},
                   {"account", account.value("user", "")},
                   {"token", token}});
  }
  // An unknown user and a wrong password get the same answer.
  Refuse(response, 401, "用户名或密码错误");
}

// On failure the 401 answer is already written, so a caller that gets null only has to return. The
// pointer is used after the lock is gone, which holds because the lock guards the tokens and the
// account list stays unchanged.
const json* CAccountService::Authorised(const httplib::Request& request, httplib::Response& response) {
  std::string header = request.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  std::lock_guard lock(m_mutex);
  auto it = header.rfind(prefix, 0) == 0 ? m_tokens.find(header.substr(prefix.size())) : m_tokens.end();
  if (it == m_tokens.end()) {
    Refuse(response, 401, "请先登录");
    return nullptr;
  }
  return &m_accounts[it->second];
}

bool CAccountService::IsQuietMonth(int monthKey) const {
  int current = MonthKeyOf(static_cast<std::int64_t>(std::time(nullptr)));
  // Months from now to the asked month, across year ends: 202501 seen from 202412 is 1 * 12 + 1 -
  // 12 = 1. A quietMonth of 1 therefore means next month, whenever the simulator runs.
  int distance = (monthKey / 100 - current / 100) * 12 + monthKey % 100 - current % 100;
  for (const auto& item : m_schedule)
    if (item.is_object() && item.contains("quietMonth") && item["quietMonth"] == distance)
      return true;
  return false;
}

json CAccountService::MonthClasses(int monthKey) const {
  int year = monthKey / 100, month = monthKey % 100;
  json classes = json::array();
  for (const auto& item : m_schedule) {
    // Entries without a url, such as the quietMonth markers, are not classes.
    if (!item.is_object() || !item.contains("url"))
      continue;
    std::int64_t start = item.value("start", std::int64_t{0});
    if (MonthKeyOf(start) == monthKey)
      classes.push_back(item);
  }
  // A quiet month shows only what the schedule itself names, with no generated classes.
  if (IsQuietMonth(monthKey))
    return classes;
  // A weekly plan (day 11 with a morning, an afternoon and an evening class), a class that
  // is live right now and one later today, so the demo always has something to enter.
  auto plan = [&](int day, int hour, const std::string& suffix) {
    // Each planned class lasts 5400 seconds, so one at 19:00 ends at 20:30. The suffix keeps the
    // urls of the three classes on day 11 apart.
    std::int64_t start = LocalTime(year, month, day, hour, 0);
    classes.push_back({{"url", m_httpBase + "/class/" + std::to_string(monthKey) + "-" + std::to_string(day) + suffix},
                       {"course", "数学思维训练"}, {"lesson", "第" + std::to_string(day) + "讲"},
                       {"start", start}, {"end", start + 5400}, {"teacher", "王老师"},
                       {"signUps", 20 + day}, {"picture", m_httpBase + "/pictures/class/" + std::to_string(day) + ".png"},
                       {"source", day % 2}});
  };
  for (int day : {4, 11, 18, 25})
    plan(day, 19, "");
  plan(11, 9, "-am");
  plan(11, 14, "-pm");
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  if (MonthKeyOf(now) == monthKey) {
    // The live class began ten minutes ago, but never before today's midnight: it belongs
    // to today's list.
    std::time_t t = static_cast<std::time_t>(now);
    std::tm today{};
    localtime_r(&t, &today);
    // Five minutes after midnight the live class thus starts at 00:00 and not at 23:55 of the day
    // before.
    std::int64_t midnight = LocalTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0, 0);
    classes.push_back({{"url", m_httpBase + "/class/live"}, {"course", "课堂演示"}, {"lesson", "直播课"},
                       {"start", std::max(now - 600, midnight)}, {"end", now + 3000}, {"teacher", "王老师"}, {"signUps", 36},
                       {"picture", m_httpBase + "/pictures/class/live.png"}, {"source", 1}});
    classes.push_back({{"url", m_httpBase + "/class/later"}, {"course", "英语阅读"}, {"lesson", "绘本精读"},
                       {"start", now + 7200}, {"end", now + 10800}, {"teacher", "李老师"}, {"signUps", 18},
                       {"picture", ""}, {"source", 0}});
  }
  // Done in one pass at the end, so scheduled and generated classes get their text the same way.
  for (auto& item : classes)
    item["timeText"] = TimeText(item.value("start", std::int64_t{0}), item.value("end", std::int64_t{0}));
  return classes;
}

void CAccountService::Classes(const httplib::Request& request, httplib::Response& response) {
  // Only the login matters here; the account itself is not used, so everyone sees the same
  // classes.
  if (!Authorised(request, response))
    return;
  int monthKey = 0;
  // A missing or non-numeric month and one too large for an int both throw, and both end in the
  // same 400 answer.
  try {
    monthKey = std::stoi(request.get_param_value("month"));
  } catch (const std::exception&) {
    return Refuse(response, 400, "月份无效");
  }
  // 202413 fails on its month and 2024 on its year, which would be 20.
  if (monthKey / 100 < 1970 || monthKey / 100 > 9999 || monthKey % 100 < 1 || monthKey % 100 > 12)
    return Refuse(response, 400, "月份无效");
  Answer(response, 200, {{"month", monthKey}, {"classes", MonthClasses(monthKey)}});
}

// The name is encoded because a "|" or "&" in it would split the fields of the string.
std::string CAccountService::LaunchString(const json& account) const {
  return "LoginTy=0&ClassID=" + m_classId + "&p=lumora|web|" + account.value("userId", "") + "|" +
         PercentEncode(account.value("name", "")) + "|pc&sep=sim&customer=lumora&exparam=demo";
}

void CAccountService::Enter(const httplib::Request& request, httplib::Response& response) {
  const json* account = Authorised(request, response);
  if (!account)
    return;
  json body = CJsonParser::Parse(request.body);
  if (body.is_discarded() || !body.is_object() || !body.contains("url") || !body["url"].is_string())
    return Refuse(response, 400, "请求格式错误");
  std::string url = body["url"];
  // Any url below the class address is accepted. The launch string is built from the account and
  // m_classId, so the url only reaches the record.
  if (url.rfind(m_httpBase + "/class/", 0) != 0)
    return Refuse(response, 404, "课程不存在");
  m_recorder.Record(account->value("userId", ""), {{"type", "enterClass"}, {"url", url}});
  Answer(response, 200, {{"launch", LaunchString(*account)}});
}

void CAccountService::Report(const httplib::Request& request, httplib::Response& response) {
  std::string userId;
  // A header that is present has to be valid: a bad token ends in 401 and does not fall back to
  // the userId in the body.
  if (request.has_header("Authorization")) {
    const json* account = Authorised(request, response);
    if (!account)
      return;
    userId = account->value("userId", "");
  }
  json body = CJsonParser::Parse(request.body);
  if (body.is_discarded() || !body.is_object())
    return Refuse(response, 400, "请求格式错误");
  if (userId.empty()) {
    // A student who came by a launch link has no account login: it may report for itself
    // while it is in the room, and for nobody else.
    const json id = body.value("userId", json());
    // The id may come as a number or as text, so 42 and "42" name the same student; any other type
    // becomes empty and is refused.
    userId = id.is_number_integer() ? std::to_string(id.get<long long>()) : id.is_string() ? id.get<std::string>() : "";
    if (userId.empty() || !m_inRoom || !m_inRoom(userId))
      return Refuse(response, 401, "请先登录");
  }
  // Set after parsing, so a type sent by the client is overwritten.
  body["type"] = "report";
  m_recorder.Record(userId, body);
  Answer(response, 200, {{"ok", true}});
}
