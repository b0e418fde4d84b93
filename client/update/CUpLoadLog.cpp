/*
 * Posts one log archive as a multipart form from a detached thread and judges the outcome. Start
 * moves both strings into a heap task owned by the thread's lambda, and DoWork runs one blocking
 * transfer there, so the caller neither waits nor gets a result. Success needs a completed
 * transfer and status 200; any other outcome of the transfer goes to stderr and the log.
 */
#include "CUpLoadLog.h"

#include "CLogFile.h"
#include "CurlLimits.h"
#include "TransferLimits.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <thread>

CUpLoadLog::CUpLoadLog(std::string archivePath, std::string endpoint)
    : m_archivePath(std::move(archivePath)), m_endpoint(std::move(endpoint)) {}

void CUpLoadLog::Start(std::string archivePath, std::string endpoint) {
  auto task = std::make_unique<CUpLoadLog>(std::move(archivePath), std::move(endpoint));
  std::thread([task = std::move(task)] { task->DoWork(); }).detach();
}

void CUpLoadLog::DoWork() {
  CURL* curl = curl_easy_init();
  if (!curl)
    return;
  curl_mime* form = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "reqformat");
  curl_mime_data(part, "plain", CURL_ZERO_TERMINATED);
  part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  curl_mime_filedata(part, m_archivePath.c_str());

  CappedAnswer answer{kLogUploadLimits.maxBody, {}};
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, m_endpoint.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, curl_version());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendCapped);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for timeouts, which do not suit a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  SetStallLimits(curl);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kLogUploadLimits.seconds);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status must be read before the cleanup ends the handle; it stays 0 when no answer arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_mime_free(form);

  // An HTTP error is no libcurl error here: a 500 answer gives code 0, so the status is tested
  // too.
  if (code != CURLE_OK || status != 200) {
    std::fprintf(stderr, "http post log failed!!!:%s\n", errorText);
    TheLog().Write(2, "CUpLoadLog::DoWork", "upload log error. code=%d, response code=%d, %s", static_cast<int>(code),
                   static_cast<int>(status), errorText);
    return;
  }
  std::fprintf(stderr, "%s\n", answer.text.c_str());
}
