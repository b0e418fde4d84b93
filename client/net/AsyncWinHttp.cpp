/*
 * Runs one HTTP GET on a libcurl easy handle and hands the outcome to a completion routine.
 * SendRequest prepares the handle and submits it to CDownloadThread; chunks then enter through
 * WriteBody and go to a part file or into memory, and OnDone settles the result and ends in Close.
 * m_stepName follows the progress under WinHTTP names, and the error texts are built from it.
 * m_total counts the bytes kept so far, on which the size limit and the read-back of the part file
 * rest. Close may delete the object, so nothing may touch it afterwards.
 */
#include "AsyncWinHttp.h"

#include "CDownloadThread.h"
#include "CLogFile.h"
#include "CurlLimits.h"
#include "TextConv.h"
#include "UrlHelpers.h"
#include "WinApi.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr long kMaxRedirects = 10;

// The WinHTTP names of the operation that failed, kept for the error texts.
enum ApiResult { API_RECEIVE_RESPONSE = 1, API_READ_DATA = 3, API_SEND_REQUEST = 5 };

const char* ApiResultName(int result) {
  switch (result) {
    case 1: return "API_RECEIVE_RESPONSE";
    case 2: return "API_QUERY_DATA_AVAILABLE";
    case 3: return "API_READ_DATA";
    case 4: return "API_WRITE_DATA";
    case 5: return "API_SEND_REQUEST";
    default: return "Unknown function";
  }
}

bool IsHttpScheme(CURLU* parsed) {
  char* scheme = nullptr;
  if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
    return false;
  // curl_url_get hands out an allocated string, so it is copied before curl_free.
  std::string text = scheme;
  curl_free(scheme);
  return text == "http" || text == "https";
}

std::wstring StepFailure(const std::string& step, long error) {
  char text[512];
  std::snprintf(text, sizeof text, "%s failed with error %d", step.c_str(), static_cast<int>(error));
  return Utf8ToWide(text);
}

std::wstring RequestFailure(const std::string& step, long error, int api) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: REQUEST_ERROR - error %d, result %s", step.c_str(), static_cast<int>(error),
                ApiResultName(api));
  return Utf8ToWide(text);
}

// Part files of the transfers under way: a page fetched ahead and asked for again is fetched
// twice at once, and two transfers writing one part file would leave a broken file.
std::mutex g_partsMutex;
std::set<std::string> g_parts;

// The insert tests and claims a name in one step under the lock. Two transfers for a.html get
// a.html.part and a.html.part1.
std::string ClaimPartFile(const std::string& file) {
  std::lock_guard lock(g_partsMutex);
  std::string part = file + ".part";
  for (int n = 1; !g_parts.insert(part).second; ++n)
    part = file + ".part" + std::to_string(n);
  return part;
}

void ReleasePartFile(const std::string& part) {
  std::lock_guard lock(g_partsMutex);
  g_parts.erase(part);
}

}  // namespace

size_t AsyncWinHttp::WriteBody(char* data, size_t size, size_t count, void* user) {
  size_t length = size * count;
  auto* transfer = static_cast<AsyncWinHttp*>(user);
  // Checked before storing, so the kept bytes stay within maxBody: with a limit of 1000 and 900
  // kept, a chunk of 100 passes and one of 101 cuts the transfer. This also covers bodies whose
  // length was not declared.
  if (transfer->m_total + length > transfer->m_limits.maxBody) {
    transfer->m_cut = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  transfer->AppendData(data, static_cast<std::uint32_t>(length));
  return transfer->m_bodyLost ? 0 : length;
}

size_t AsyncWinHttp::ReadHeader(char*, size_t size, size_t count, void* user) {
  static_cast<AsyncWinHttp*>(user)->OnHeader();
  // Any other count would make libcurl abort the transfer.
  return size * count;
}

AsyncWinHttp::~AsyncWinHttp() {
  if (m_session)
    curl_easy_cleanup(m_session);
  DropFile();
}

bool AsyncWinHttp::OpenSession() {
  m_session = curl_easy_init();
  if (!m_session)
    return false;
  curl_easy_setopt(m_session, CURLOPT_USERAGENT, "Asynchronous WinHTTP/1.0");
  return true;
}

void AsyncWinHttp::SendRequest(const std::wstring& url) {
  // After a successful submit the downloader thread may finish and delete the object at any
  // moment, so no member is touched here or in StartRequest from then on.
  if (!StartRequest(AppendRandomValue(WideToUtf8(url), GetTickCount())))
    Close();
}

// Each step's name is set before its calls, so FailStep reports the right one. The number beside
// it is a CURLUcode while the URL is parsed and a CURLcode later.
bool AsyncWinHttp::StartRequest(const std::string& url) {
  m_stepName = "WinHttpCrackURL";
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed)
    return FailStep(CURLUE_OUT_OF_MEMORY);
  CURLUcode cracked = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (cracked != CURLUE_OK)
    return FailStep(cracked);
  if (!IsHttpScheme(parsed.get()))
    return FailStep(CURLUE_UNSUPPORTED_SCHEME);

  m_stepName = "WinHttpConnect";
  if (!m_session)
    return FailStep(CURLE_FAILED_INIT);

  m_stepName = "WinHttpOpenRequest";
  CURLcode set = curl_easy_setopt(m_session, CURLOPT_URL, url.c_str());
  if (set == CURLE_OK)
    set = curl_easy_setopt(m_session, CURLOPT_HTTPGET, 1L);
  if (set == CURLE_OK)
    set = curl_easy_setopt(m_session, CURLOPT_PROTOCOLS_STR, "http,https");
  if (set != CURLE_OK)
    return FailStep(set);
  curl_easy_setopt(m_session, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(m_session, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Redirects have a protocol list of their own; without this line the default list would apply to
  // them.
  curl_easy_setopt(m_session, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // The transfer runs beside other threads, and signals would act on the whole process.
  curl_easy_setopt(m_session, CURLOPT_NOSIGNAL, 1L);
  SetStallLimits(m_session);
  curl_easy_setopt(m_session, CURLOPT_TIMEOUT, m_limits.seconds);
  // Refuses a declared length over the limit before the body arrives; WriteBody counts the rest.
  curl_easy_setopt(m_session, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBody));
  DownloadTestOptions options = GetDownloadTestOptions();
  if (!options.caInfo.empty())
    curl_easy_setopt(m_session, CURLOPT_CAINFO, options.caInfo.c_str());

  m_stepName = "WinHttpSetStatusCallback";
  curl_easy_setopt(m_session, CURLOPT_PRIVATE, this);
  curl_easy_setopt(m_session, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(m_session, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(m_session, CURLOPT_HEADERFUNCTION, ReadHeader);
  curl_easy_setopt(m_session, CURLOPT_HEADERDATA, this);

  // Set before Submit, because the downloader thread may read and change the name from then on.
  m_stepName = "WinHttpSendRequest";
  if (!CDownloadThread::Instance().Submit(this))
    return FailStep(CURLE_FAILED_INIT);
  return true;
}

bool AsyncWinHttp::FailStep(long error) {
  m_failed = true;
  m_errorText = StepFailure(m_stepName, error);
  return false;
}

void AsyncWinHttp::OnHeader() {
  // Runs for each header line, but only the first moves the name on; a later one cannot set it
  // back from "WinHttpReadData".
  if (m_stepName == "WinHttpSendRequest")
    m_stepName = "WinHttpQueryHeaders";
}

void AsyncWinHttp::AppendData(const char* buffer, std::uint32_t length) {
  m_stepName = "WinHttpReadData";
  m_chunkSize = length;
  // If 400 of 1000 bytes reach the file before a write fails, StoreChunk has already moved those
  // 400 into m_data and returns 400; KeepChunk then appends the other 600, so the order holds.
  std::uint32_t stored = m_bodyFile.empty() || m_storeError ? 0 : StoreChunk(buffer, length);
  if (stored < length)
    KeepChunk(buffer + stored, length - stored);
}

std::uint32_t AsyncWinHttp::StoreChunk(const char* buffer, std::uint32_t length) {
  if (m_fileFd < 0)
    OpenPart();
  if (m_fileFd < 0) {
    KeepInMemory(errno);
    return 0;
  }
  std::uint32_t done = 0;
  while (done < length) {
    ssize_t written = ::write(m_fileFd, buffer + done, length - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so ENOSPC stands in for it.
      KeepInMemory(written < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::uint32_t>(written);
    // Counted with each write, so KeepInMemory reads back exactly what the file holds.
    m_total += static_cast<std::uint32_t>(written);
  }
  return done;
}

void AsyncWinHttp::KeepChunk(const char* buffer, std::uint32_t length) {
  if (m_data.empty()) {
    curl_off_t expected = -1;
    curl_easy_getinfo(m_session, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // The length is -1 when unknown and otherwise just the server's word, so it is reserved only
    // within the limit.
    if (expected > 0 && static_cast<size_t>(expected) <= m_limits.maxBody)
      m_data.reserve(static_cast<size_t>(expected));
  }
  m_data.append(buffer, length);
  m_total += length;
}

// What reached the file so far is read back, so the body stays whole in memory.
void AsyncWinHttp::KeepInMemory(int error) {
  // Must not be 0: a set m_storeError is what sends all later chunks to memory.
  m_storeError = error ? error : EIO;
  m_data.assign(m_total, '\0');
  if (m_total > 0 && ::pread(m_fileFd, m_data.data(), m_total, 0) != static_cast<ssize_t>(m_total)) {
    m_data.clear();
    m_bodyLost = true;  // the body cannot be whole: the transfer fails
  }
  DropFile();
}

void AsyncWinHttp::FinishFile() {
  if (m_bodyFile.empty() || m_storeError)
    return;
  // The part file is otherwise opened by the first chunk.
  if (m_fileFd < 0)  // an empty body still makes an empty file
    OpenPart();
  if (m_fileFd < 0)
    return KeepInMemory(errno);
  // Renamed while the descriptor is still open, so that on failure KeepInMemory can read the body
  // back through it.
  if (::rename(m_partFile.c_str(), m_bodyFile.c_str()) != 0)
    return KeepInMemory(errno);
  ::close(m_fileFd);
  m_fileFd = -1;
  ReleasePartFile(m_partFile);
  m_partFile.clear();
}

void AsyncWinHttp::OpenPart() {
  m_partFile = ClaimPartFile(m_bodyFile);
  m_fileFd = ::open(m_partFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (m_fileFd >= 0)
    return;
  // Saved because the calls below may change errno, which the callers read.
  int error = errno;
  ReleasePartFile(m_partFile);
  m_partFile.clear();
  errno = error;
}

void AsyncWinHttp::DropFile() {
  if (m_fileFd < 0)
    return;
  ::close(m_fileFd);
  m_fileFd = -1;
  ::unlink(m_partFile.c_str());
  // Released after the unlink; otherwise another transfer could claim the name and have its new
  // file removed.
  ReleasePartFile(m_partFile);
  m_partFile.clear();
}

void AsyncWinHttp::OnDone(CURLcode result) {
  if (result == CURLE_OK) {
    // Comes before the check of m_data, since a failed rename moves the body there.
    FinishFile();
    if (!m_data.empty())
      m_body = std::make_unique<std::string>(std::move(m_data));
    Close();
    return;
  }
  DropFile();
  int api = API_READ_DATA;
  if (m_stepName != "WinHttpReadData") {
    long sent = 0;
    curl_easy_getinfo(m_session, CURLINFO_REQUEST_SIZE, &sent);
    // Without body data, the request size decides: 0 bytes sent means the request never left, as
    // when connecting fails.
    api = sent > 0 ? API_RECEIVE_RESPONSE : API_SEND_REQUEST;
  }
  m_failed = true;
  m_errorText = RequestFailure(m_stepName, result, api);
  // Needs the handle for the URL, so it runs before Close.
  LogCut(result);
  Close();
}

void AsyncWinHttp::LogCut(CURLcode result) {
  const char* url = nullptr;
  curl_easy_getinfo(m_session, CURLINFO_EFFECTIVE_URL, &url);
  // m_cut is needed because a cut in WriteBody reaches here as a plain write error.
  if (m_cut || result == CURLE_FILESIZE_EXCEEDED)
    TheLog().Write(2, "AsyncWinHttp::OnDone", "%s cut: its body is longer than %zu bytes", url ? url : "",
                   m_limits.maxBody);
  else if (result == CURLE_OPERATION_TIMEDOUT)
    TheLog().Write(2, "AsyncWinHttp::OnDone", "%s cut: no end within %ld s, or slower than a transfer can be",
                   url ? url : "", m_limits.seconds);
}

void AsyncWinHttp::Close() {
  m_stepName = "Closed";
  if (m_session) {
    curl_easy_cleanup(m_session);
    m_session = nullptr;
  }
  // Swapping with an empty string gives the memory back, which clear() need not do.
  std::string().swap(m_data);
  if (!m_completion)
    return;
  if (m_completion(this)) {
    m_completion = nullptr;
    // Must stay the last step; OnDone and SendRequest return from Close without using a member.
    delete this;
  }
}
