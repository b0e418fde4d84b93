#pragma once
// The user web service: requests run one after another on a worker thread and come back
// to the window as WM_USER_COMMAND; the payloads stay ours until ResultDone.
#include "CHttpJson.h"
#include "CPelora.h"
#include "CPeloraLog.h"
#include "CTextCipher.h"
#include "WinTypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class CPeloraService : public CPelora {
public:
  // `caFile`: see CHttpJson; empty: the system's trust only.
  CPeloraService(const std::string& dataFolder, HWND window, int loginType, std::string accountBase,
                 PeloraLogCallback log, std::string caFile = {});
  ~CPeloraService() override;
  CPeloraService(const CPeloraService&) = delete;
  CPeloraService& operator=(const CPeloraService&) = delete;

  std::wstring EncodeText(const std::wstring& text, const std::wstring& key) override;
  std::wstring DecodeText(const std::wstring& text, const std::wstring& key) override;
  void ResultDone(int command, UserPayload* payload) override;
  void LoginUser(const std::string& user, const std::string& password, const std::string& sessionId) override;
  void RequestMonthClasses(int monthKey) override;
  void EnterClass(const ClassRecord& record) override;
  void EnterClassMain(const ClassRecord& record) override;
  void ReportLiveTime(std::int64_t userId, const std::string& separator, std::int64_t classId, std::int64_t seconds,
                      std::int64_t periodStart, std::int64_t now) override;
  void ReportOnlineTime(std::int64_t userId, const std::string& separator, std::int64_t classId,
                        std::int64_t seconds, std::int64_t periodStart, std::int64_t now) override;

  // Finishes the request under way, drops queued ones and frees every payload.
  void Shutdown();

  // Classes of an account-service answer; entries that are not classes are skipped.
  static std::vector<ClassRecord> ParseClasses(const nlohmann::json& answer, int& skipped);

private:
  struct Result {
    UserPayload payload;
    std::vector<ClassRecord> records;
  };

  void Queue(std::function<void()> job);
  void Run();
  void Post(int command, std::unique_ptr<Result> result);
  void PostError(int command, const std::string& text);
  void Enter(int command, const ClassRecord& record);
  void Report(int command, const char* kind, std::int64_t userId, const std::string& separator, std::int64_t classId,
              std::int64_t seconds, std::int64_t periodStart, std::int64_t now);
  std::string Token();

  const HWND m_window;
  const int m_loginType;
  const std::string m_accountBase;
  const CPeloraLog m_log;
  const CHttpJson m_http;
  CTextCipher m_cipher;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_jobs;
  bool m_stop = false;
  std::string m_token;  // session of the logged-in user
  std::mutex m_payloadMutex;
  std::unordered_map<const UserPayload*, std::unique_ptr<Result>> m_payloads;
  std::thread m_thread;
};
