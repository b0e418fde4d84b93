/*
 * Runs a voice upload from request to result message. StartVoiceUpload packs the input into a task
 * and hands it to a detached worker; DoUpLoadMp3 posts the form, lets the answer or the HTTP
 * status fill in the task, and passes it on to the window. Ownership of the task moves along this
 * path, so no lock is needed for it.
 */
#include "VoiceUpload.h"

#include "CDeploySettings.h"
#include "CLogFile.h"
#include "CurlLimits.h"
#include "ServerEnvironment.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr size_t kAnswerSize = 1024;

// Keeps only the last piece libcurl delivers, cut to 511 bytes when it is longer than
// 512: the server's answers are short JSON texts.
size_t KeepLastPiece(char* data, size_t size, size_t count, void* user) {
  size_t length = size * count;
  // At most 512 bytes and a zero are written, which the 1024-byte buffer holds. The full length is
  // still returned, since a smaller count makes libcurl abort the transfer.
  size_t kept = length > 512 ? 511 : length;
  char* answer = static_cast<char*>(user);
  std::memcpy(answer, data, kept);
  answer[kept] = '\0';
  return length;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The defaults are what the caller sees when no handle could be created: status 0, reported as a
// failure.
struct PostResult {
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;
};

PostResult PostMp3(const std::string& url, const std::string& mp3Path, char* answer) {
  PostResult result;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl)
    return result;
  std::unique_ptr<curl_mime, CurlDeleter> form(curl_mime_init(curl.get()));
  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, "reqformat");
  curl_mime_data(part, "plain", CURL_ZERO_TERMINATED);
  part = curl_mime_addpart(form.get());
  curl_mime_name(part, "file");
  curl_mime_filedata(part, mp3Path.c_str());
  // Takes the place of the multipart type libcurl would send for a form. The list must live until
  // the transfer ends.
  std::unique_ptr<curl_slist, CurlDeleter> headers(curl_slist_append(nullptr, "Content-Type: audio/mp3"));

  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, curl_version());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, KeepLastPiece);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, answer);
  // Keeps libcurl from using signals for time-outs, which is unsafe on a worker thread.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  SetStallLimits(curl.get());
  result.code = curl_easy_perform(curl.get());
  // Stays 0 when no response arrived, as with a refused connection.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  return result;
}

}  // namespace

void ReadVoiceUploadAnswer(const char* answer, MsgPayload& task) {
  nlohmann::json json;
  std::string parseError;
  // An exception leaving a detached thread would end the process. After a failed parse json is
  // still null, so the object test below rejects it.
  try {
    json = nlohmann::json::parse(answer);
  } catch (const nlohmann::json::exception& error) {  // a syntax error, or a number out of range
    parseError = error.what();
  }
  auto status = json.is_object() ? json.find("status") : json.end();
  if (!json.is_object() || status == json.end() || !status->is_number()) {
    task.s2 = "发送语音文件失败(json error)";
    TheLog().Write(2, "__DoUpLoadMp3", "发送语音文件失败，json错误%s, %s", answer, parseError.c_str());
    return;
  }
  if (*status != 200) {
    task.s2 = "发送语音文件失败(" + status->dump() + ")";
    TheLog().Write(2, "__DoUpLoadMp3", "return error. %s", answer);
    return;
  }
  // A missing or non-string value becomes empty text, where get would throw.
  auto text = [&json](const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  task.s1 = "http://" + text("bucket") + text("path");
}

std::string VoiceUploadUrl(const std::string& uploadParam) {
  int environment = GetServerEnvironment();
  // Environment 1 shares the endpoint of environment 0.
  if (environment == 1)
    environment = 0;
  std::string endpoint = CDeploySettings::Get().ServiceAddress(environment, kServiceVoiceUpload);
  return endpoint + "?p=" + uploadParam;
}

void DoUpLoadMp3(std::unique_ptr<MsgPayload> task, const std::string& url, HWND window) {
  char answer[kAnswerSize] = {};
  PostResult result = PostMp3(url, task->s0, answer);
  if (result.status == 200) {
    ReadVoiceUploadAnswer(answer, *task);
  } else {
    task->s2 = "发送语音文件失败(" + std::to_string(result.status) + ")";
    TheLog().Write(2, "__DoUpLoadMp3", "curl error. %s", curl_easy_strerror(result.code));
  }
  PostMessage(window, WM_VOICE_UPLOADED, 0, std::move(task));
}

void StartVoiceUpload(const std::string& localPath, int value, HWND window, const std::string& url) {
  auto task = std::make_unique<MsgPayload>();
  task->i0 = value;
  task->s0 = localPath;
  // The thread keeps its own copy of the URL, so the caller's string may go away at once.
  std::thread(DoUpLoadMp3, std::move(task), url, window).detach();
}
