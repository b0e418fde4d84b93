/*
 * Sends one JSON request with libcurl and turns the outcome into a Result. Request sets up the
 * transfer and reports transport errors itself with status 0; an answer that arrives goes to
 * Interpret, which needs no network and decides by status and body.
 */
#include "CHttpJson.h"

#include "CJsonParser.h"
#include "TransferLimits.h"

#include <curl/curl.h>

#include <memory>

namespace {

// Prefers the server's own "message" when it is a non-empty string. The body may be a discarded
// value, so its type is checked first.
std::string ServerText(const nlohmann::json& body, long status) {
  if (body.is_object() && body.contains("message") && body["message"].is_string() &&
      !body["message"].get_ref<const std::string&>().empty())
    return body["message"];
  return "服务器错误(" + std::to_string(status) + ")";
}

}  // namespace

CHttpJson::Result CHttpJson::Request(const std::string& url, const nlohmann::json& body,
                                     const std::string& token) const {
  Result result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "网络错误(curl)";
    return result;
  }
  CappedAnswer answer{kAccountAnswerLimits.maxBody, {}};
  // Declared out here because libcurl does not copy POSTFIELDS; the bytes must live until the
  // transfer ends.
  std::string payload;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  if (!token.empty())
    headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  if (!body.is_null()) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    payload = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  }
  // Frees the list on every return, but only after the transfer, which still reads it.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendCapped);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for time-outs, which is unfit for programs with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kAccountAnswerLimits.seconds);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, curl_version());
  if (!m_caFile.empty())
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, m_caFile.c_str());
  CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) {
    // The buffer starts empty, so a first character means libcurl wrote details; otherwise the
    // code's general text serves.
    result.error = std::string("网络错误: ") + (errorText[0] ? errorText : curl_easy_strerror(code));
    return result;
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return Interpret(status, answer.text);
}

CHttpJson::Result CHttpJson::Interpret(long status, const std::string& answer) {
  Result result;
  result.status = status;
  // Parsed before the status check, because an error answer may carry a message too.
  nlohmann::json parsed = CJsonParser::Parse(answer);
  if (result.status != 200) {
    result.error = ServerText(parsed, result.status);
    return result;
  }
  // Valid JSON such as [1] is refused as well.
  if (parsed.is_discarded() || !parsed.is_object()) {
    result.error = "服务器应答无效(json error)";
    return result;
  }
  result.ok = true;
  result.body = std::move(parsed);
  return result;
}
