/*
 * Carries requests from the caller's thread to one worker thread and their answers back to a
 * window. A public request method wraps its work in a job for Queue, and Run takes the jobs in
 * order. A job reports its outcome through Post or PostError, except that a successful time report
 * posts nothing. The window gets a raw pointer into a Result that m_payloads owns until ResultDone
 * or Shutdown frees it. m_mutex guards the jobs, the stop flag and the token; m_payloadMutex
 * guards the payloads. EncodeText and DecodeText bypass the queue and run on the caller's thread.
 */
#include "CPeloraService.h"

#include "TextConv.h"
#include "UserCommand.h"
#include "WinApi.h"
#include "WinMessages.h"

namespace {

using json = nlohmann::json;

constexpr int kInfo = 1;
constexpr int kWarning = 2;

// A value of another type counts as missing: {"userId":42} gives "" for "userId", so callers need
// to test only for an empty string.
std::string Text(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// m_thread is the last member declared, so the worker starts only after everything Run uses has
// been constructed. Keep it last.
CPeloraService::CPeloraService(const std::string& dataFolder, HWND window, int loginType, std::string accountBase,
                               PeloraLogCallback log, std::string caFile)
    : m_window(window), m_loginType(loginType), m_accountBase(std::move(accountBase)), m_log(log),
      m_http(std::move(caFile)),
      m_cipher(std::filesystem::path(dataFolder) / "pelora.secret"), m_thread(&CPeloraService::Run, this) {}

CPeloraService::~CPeloraService() { Shutdown(); }

void CPeloraService::Shutdown() {
  size_t dropped = 0;
  {
    std::lock_guard lock(m_mutex);
    // Set under m_mutex, so the worker cannot miss it between testing its wait condition and going
    // to sleep.
    m_stop = true;
    dropped = m_jobs.size();
    m_jobs.clear();
  }
  m_ready.notify_all();
  // False on a second call, so the destructor can follow an explicit Shutdown.
  if (m_thread.joinable())
    m_thread.join();
  if (dropped)
    m_log.Write(kWarning, "CPeloraService::Shutdown", "%zu requests dropped at release", dropped);
  // Payloads go only after the join, because the job that was still running may have posted one
  // more.
  std::lock_guard lock(m_payloadMutex);
  m_payloads.clear();
}

void CPeloraService::Queue(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stop)
      return;
    m_jobs.push_back(std::move(job));
  }
  m_ready.notify_one();
}

void CPeloraService::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_ready.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
      // The wait ends with an empty queue only when m_stop is set. Stopping alone would still run
      // the remaining jobs; it is Shutdown's clear that drops them.
      if (m_jobs.empty())
        return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // Runs without m_mutex: the jobs lock it themselves, through Token or to store a new token,
    // and callers must be able to queue meanwhile.
    job();
  }
}

void CPeloraService::Post(int command, std::unique_ptr<Result> result) {
  result->payload.records = result->records.empty() ? nullptr : result->records.data();
  result->payload.count = static_cast<int>(result->records.size());
  // Taken before the move below. Moving the unique_ptr leaves the Result where it is, so this
  // pointer and payload.records stay valid.
  UserPayload* payload = &result->payload;
  {
    std::lock_guard lock(m_payloadMutex);
    // Registered before PostMessage, since the window may call ResultDone on its own thread before
    // PostMessage even returns here.
    m_payloads.emplace(payload, std::move(result));
  }
  if (!PostMessage(m_window, WM_USER_COMMAND, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(payload))) {
    m_log.Write(kWarning, "CPeloraService::Post", "window gone, result %d dropped", command);
    // Nobody will receive this payload, so it is handed back here; otherwise it would stay in
    // m_payloads until Shutdown.
    ResultDone(command, payload);
  }
}

void CPeloraService::PostError(int command, const std::string& text) {
  m_log.Write(kWarning, "CPeloraService::PostError", "task %d failed: %s", command, text.c_str());
  auto result = std::make_unique<Result>();
  result->payload.error = 1;
  result->payload.s0 = text;
  Post(command, std::move(result));
}

void CPeloraService::ResultDone(int command, UserPayload* payload) {
  // Declared before the lock, so it is destroyed after it: the Result and its records are freed
  // with m_payloadMutex already released.
  std::unique_ptr<Result> released;
  std::lock_guard lock(m_payloadMutex);
  // The pointer is only compared with the map's keys, not followed, so an unknown one ends in a
  // warning.
  auto it = m_payloads.find(payload);
  if (it == m_payloads.end()) {
    m_log.Write(kWarning, "CPeloraService::ResultDone", "payload of result %d is not ours or was handed back before",
                command);
    return;
  }
  released = std::move(it->second);
  m_payloads.erase(it);
}

std::string CPeloraService::Token() {
  std::lock_guard lock(m_mutex);
  return m_token;
}

std::wstring CPeloraService::EncodeText(const std::wstring& text, const std::wstring& key) {
  std::string sealed = m_cipher.Encode(WideToUtf8(text), WideToUtf8(key));
  // An empty text or key also encodes to "", but that is the caller's input and not a failure, so
  // it is not logged.
  if (sealed.empty() && !text.empty() && !key.empty())
    m_log.Write(kWarning, "CPeloraService::EncodeText", "text not protected: %s", m_cipher.SecretProblem().c_str());
  return Utf8ToWide(sealed);
}

std::wstring CPeloraService::DecodeText(const std::wstring& text, const std::wstring& key) {
  std::string plain = m_cipher.Decode(WideToUtf8(text), WideToUtf8(key));
  if (plain.empty() && !text.empty())
    m_log.Write(kInfo, "CPeloraService::DecodeText", "stored text does not decode on this installation");
  return Utf8ToWide(plain);
}

void CPeloraService::LoginUser(const std::string& user, const std::string& password, const std::string& sessionId) {
  Queue([=] {
    m_log.Write(kInfo, "CPeloraService::LoginUser", "login of %s", user.c_str());
    auto answer = m_http.Request(m_accountBase + "/account/login",
                                 {{"user", user}, {"password", password}, {"sid", sessionId}, {"env", m_loginType}},
                                 {});
    if (!answer.ok)
      return PostError(USER_LOGIN, answer.error);
    std::string token = Text(answer.body, "token");
    std::string userId = Text(answer.body, "userId");
    // Both are required. Returning here keeps the token of an earlier login in place.
    if (token.empty() || userId.empty())
      return PostError(USER_LOGIN, "服务器应答无效(json error)");
    {
      std::lock_guard lock(m_mutex);
      m_token = token;
    }
    auto result = std::make_unique<Result>();
    result->payload.s0 = userId;
    result->payload.s1 = Text(answer.body, "name");
    result->payload.s2 = Text(answer.body, "avatar");
    result->payload.s3 = Text(answer.body, "account");
    result->payload.s4 = token;
    m_log.Write(kInfo, "CPeloraService::LoginUser", "user %s logged in", userId.c_str());
    Post(USER_LOGIN, std::move(result));
  });
}

std::vector<ClassRecord> CPeloraService::ParseClasses(const json& answer, int& skipped) {
  std::vector<ClassRecord> records;
  skipped = 0;
  auto classes = answer.find("classes");
  // Gives the same empty list as a month without classes; RequestMonthClasses therefore checks the
  // field itself before it calls this.
  if (classes == answer.end() || !classes->is_array())
    return records;
  for (const auto& item : *classes) {
    // A missing field becomes a JSON null here and fails the integer test, as do "5" and 1.5. The
    // get calls below rely on this check.
    if (!item.is_object() || Text(item, "url").empty() || !item.value("start", json()).is_number_integer() ||
        !item.value("end", json()).is_number_integer()) {
      ++skipped;
      continue;
    }
    ClassRecord record;
    record.url = Text(item, "url");
    record.courseName = Text(item, "course");
    record.lessonTitle = Text(item, "lesson");
    record.start = item["start"].get<std::int64_t>();
    record.end = item["end"].get<std::int64_t>();
    record.teacher = Text(item, "teacher");
    auto signUps = item.find("signUps");
    record.signUps = signUps != item.end() && signUps->is_number_integer() ? signUps->get<int>() : 0;
    record.pictureUrl = Text(item, "picture");
    record.timeText = Text(item, "timeText");
    // Only a value equal to 1 selects the main brand; 2, the string "1" or a missing field gives
    // the short brand.
    record.source = item.value("source", json(0)) == json(1) ? ClassRecord::kSourceMainBrand : ClassRecord::kSourceShortBrand;
    records.push_back(std::move(record));
  }
  return records;
}

void CPeloraService::RequestMonthClasses(int monthKey) {
  Queue([=] {
    // Read when the job runs, not when it is queued, so a request queued right behind LoginUser
    // already uses the new token.
    std::string token = Token();
    if (token.empty())
      return PostError(USER_MONTH_CLASSES, "请先登录");
    auto answer = m_http.Request(m_accountBase + "/account/classes?month=" + std::to_string(monthKey), nullptr, token);
    if (!answer.ok)
      return PostError(USER_MONTH_CLASSES, answer.error);
    if (!answer.body.contains("classes") || !answer.body["classes"].is_array())
      return PostError(USER_MONTH_CLASSES, "服务器应答无效(json error)");
    auto result = std::make_unique<Result>();
    int skipped = 0;
    result->records = ParseClasses(answer.body, skipped);
    result->payload.monthKey = monthKey;
    if (skipped)
      m_log.Write(kWarning, "CPeloraService::RequestMonthClasses", "%d entries of month %d are not classes", skipped,
                  monthKey);
    Post(USER_MONTH_CLASSES, std::move(result));
  });
}

// Both ways of entering send the same request; command only decides under which number the result
// or error comes back. The job holds its own copy of the record, so the caller's may go away.
void CPeloraService::Enter(int command, const ClassRecord& record) {
  Queue([=] {
    std::string token = Token();
    if (token.empty())
      return PostError(command, "请先登录");
    auto answer =
        m_http.Request(m_accountBase + "/account/enter", {{"url", record.url}, {"source", record.source}}, token);
    if (!answer.ok)
      return PostError(command, answer.error);
    std::string launch = Text(answer.body, "launch");
    if (launch.empty())
      return PostError(command, "服务器应答无效(json error)");
    auto result = std::make_unique<Result>();
    result->payload.s0 = launch;
    m_log.Write(kInfo, "CPeloraService::Enter", "class %s entered", record.url.c_str());
    Post(command, std::move(result));
  });
}

void CPeloraService::EnterClass(const ClassRecord& record) { Enter(USER_ENTER_CLASS, record); }

void CPeloraService::EnterClassMain(const ClassRecord& record) { Enter(USER_ENTER_CLASS_MAIN, record); }

void CPeloraService::Report(int command, const char* kind, std::int64_t userId, const std::string& separator,
                            std::int64_t classId, std::int64_t seconds, std::int64_t periodStart, std::int64_t now) {
  // Built before queuing, so the job owns copies of kind and separator.
  json body = {{"kind", kind},     {"userId", userId},       {"sep", separator}, {"classId", classId},
               {"seconds", seconds}, {"periodStart", periodStart}, {"now", now}};
  Queue([=] {
    auto answer = m_http.Request(m_accountBase + "/account/report", body, Token());
    // Only a failure reaches the window; nothing may wait for a result of a successful report.
    if (!answer.ok)
      PostError(command, answer.error);
  });
}

void CPeloraService::ReportLiveTime(std::int64_t userId, const std::string& separator, std::int64_t classId,
                                    std::int64_t seconds, std::int64_t periodStart, std::int64_t now) {
  Report(USER_LIVE_TIME, "live", userId, separator, classId, seconds, periodStart, now);
}

void CPeloraService::ReportOnlineTime(std::int64_t userId, const std::string& separator, std::int64_t classId,
                                      std::int64_t seconds, std::int64_t periodStart, std::int64_t now) {
  Report(USER_ONLINE_TIME, "online", userId, separator, classId, seconds, periodStart, now);
}
