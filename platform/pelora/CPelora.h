#pragma once
// The user web-service object returned by CreateUserlib. The client calls it on its GUI
// thread. The request operations return at once: the request runs on a worker thread and
// its result is posted to the window given at creation as WM_USER_COMMAND with a
// UserPayload (see UserCommand.h). Results of one object arrive in the order requested.
#include "ClassRecord.h"
#include "UserPayload.h"

#include <cstdint>
#include <string>

class CPelora {
public:
  // Protects `text` (a remembered password) for storage: authenticated encryption keyed
  // from `key` together with a secret kept in the data folder; the result is printable
  // text. An empty text or key gives an empty result.
  virtual std::wstring EncodeText(const std::wstring& text, const std::wstring& key) = 0;

  // Reverses EncodeText with the same key on the same installation. A text that was
  // changed, made with another key or on another installation decodes to empty.
  virtual std::wstring DecodeText(const std::wstring& text, const std::wstring& key) = 0;

  // Hands back a WM_USER_COMMAND payload after handling; the service frees it here. A
  // payload it did not post is logged and left alone.
  virtual void ResultDone(int command, UserPayload* payload) = 0;

  // Logs the user in (UTF-8 account and password; `sessionId` the remembered session
  // or ""). Result: USER_LOGIN. The password is never logged.
  virtual void LoginUser(const std::string& user, const std::string& password, const std::string& sessionId) = 0;

  // The logged-in user's classes of one month (year * 100 + month). Result: USER_MONTH_CLASSES.
  virtual void RequestMonthClasses(int monthKey) = 0;

  // Enters a class of the short brand (source 0). Result: USER_ENTER_CLASS.
  virtual void EnterClass(const ClassRecord& record) = 0;

  // Enters a class of the main brand (source 1). Result: USER_ENTER_CLASS_MAIN.
  virtual void EnterClassMain(const ClassRecord& record) = 0;

  // Attendance reports; times are seconds since 1970, `seconds` the time spent.
  // Results: USER_LIVE_TIME / USER_ONLINE_TIME, errors only.
  virtual void ReportLiveTime(std::int64_t userId, const std::string& separator, std::int64_t classId,
                              std::int64_t seconds, std::int64_t periodStart, std::int64_t now) = 0;
  virtual void ReportOnlineTime(std::int64_t userId, const std::string& separator, std::int64_t classId,
                                std::int64_t seconds, std::int64_t periodStart, std::int64_t now) = 0;

protected:
  // Released through ReleaseUserlib only.
  virtual ~CPelora() = default;
};
