/*
 * Reads a multipart HTTP stream with libcurl on its own thread and cuts it into pictures. Run
 * drives the transfer, Arrived passes each chunk to Take, and TakePart splits off headers and
 * bodies until it needs more bytes. Publish then overwrites the one waiting picture, which Next
 * hands to the consumer. The parser's fields are used without a lock by the thread that calls
 * Take; the waiting picture, counters, flags and curl handle are shared under m_lock.
 */
#include "CCameraFeed.h"

#include "CEngineLog.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Headers longer than this are no camera's.
constexpr std::size_t kMaxHeaders = 16 * 1024;

// Returns the length in a part's headers, whatever their letter case, or -1 when there is none or
// no digit follows.
long long ContentLength(const std::string& headers) {
  std::string lower(headers.size(), '\0');
  std::transform(headers.begin(), headers.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t at = lower.find("content-length:");
  if (at == std::string::npos)
    return -1;
  at += std::strlen("content-length:");
  while (at < lower.size() && (lower[at] == ' ' || lower[at] == '\t'))
    ++at;
  long long length = 0;
  bool digits = false;
  for (; at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])); ++at) {
    digits = true;
    length = length * 10 + (lower[at] - '0');
    // Stopping at the first value over the limit keeps the sum from overflowing: "99999999999"
    // passes 8388608 at its seventh digit and returns 8388609, which TakePart treats as too large.
    if (length > static_cast<long long>(CCameraFeed::kMaxPicture))
      return static_cast<long long>(CCameraFeed::kMaxPicture) + 1;
  }
  return digits ? length : -1;
}

}  // namespace

CCameraFeed::~CCameraFeed() {
  Stop();
  if (m_reader.joinable())
    m_reader.join();
}

void CCameraFeed::Start() { m_reader = std::thread([this] { Run(); }); }

void CCameraFeed::Stop() {
  std::lock_guard guard(m_lock);
  m_stop = true;
  // The handle is set only while Run's transfer is alive, and holding the lock keeps Run from
  // freeing it during this call.
  if (m_multi)
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
  m_changed.notify_all();
}

std::uint64_t CCameraFeed::Received() const {
  std::lock_guard guard(m_lock);
  return m_received;
}

std::uint64_t CCameraFeed::Handed() const {
  std::lock_guard guard(m_lock);
  return m_handed;
}

bool CCameraFeed::Ended() const {
  std::lock_guard guard(m_lock);
  return m_ended;
}

bool CCameraFeed::Next(std::string& picture) {
  std::unique_lock guard(m_lock);
  m_changed.wait(guard, [this] { return m_stop || !m_newest.empty() || m_ended; });
  // A stop wins over a waiting picture, but a stream that merely ended still hands out its last
  // one.
  if (m_stop || m_newest.empty())
    return false;
  picture.swap(m_newest);
  m_newest.clear();
  ++m_handed;
  return true;
}

void CCameraFeed::Take(const char* data, std::size_t size) {
  m_input.append(data, size);
  while (TakePart()) {
  }
}

// One part out of the bytes received: false when more bytes are needed.
bool CCameraFeed::TakePart() {
  if (!m_inBody) {
    std::size_t end = m_input.find("\r\n\r\n");
    if (end == std::string::npos) {
      // Without a limit, a stream that never sends a blank line would grow the buffer endlessly.
      if (m_input.size() > kMaxHeaders) {
        AULIX_WARN("CCameraFeed::Take", "no part headers in %zu bytes: skipped", m_input.size());
        m_input.clear();
      }
      return false;
    }
    std::string headers = m_input.substr(0, end);
    m_input.erase(0, end + 4);
    // After a body of known length, the line end before the next boundary is still in the buffer,
    // so it is stepped over here.
    std::size_t first = headers.find_first_not_of("\r\n");
    std::size_t firstEnd = headers.find("\r\n", first);
    if (m_boundary.empty() && first != std::string::npos && headers.compare(first, 2, "--") == 0)
      m_boundary = headers.substr(first, firstEnd == std::string::npos ? std::string::npos : firstEnd - first);
    m_partLength = ContentLength(headers);
    m_inBody = true;
  }
  std::size_t length;
  std::size_t skip;
  if (m_partLength >= 0) {
    // A declared length over the limit is not waited for; it goes straight to the skip below.
    if (m_input.size() < static_cast<std::size_t>(m_partLength) && m_partLength <= static_cast<long long>(kMaxPicture))
      return false;
    length = static_cast<std::size_t>(m_partLength);
    skip = length;
  } else {
    // Without a length the body runs up to the next boundary. With "abc\r\n--frame", next is 3 and
    // skip is 5, so "--frame" stays as the start of the next headers.
    std::size_t next = m_boundary.empty() ? std::string::npos : m_input.find("\r\n" + m_boundary);
    if (next == std::string::npos) {
      if (m_input.size() <= kMaxPicture)
        return false;
      // Still no boundary past the limit: counting all bytes as the length makes the check below
      // discard them.
      next = m_input.size();
    }
    length = next;
    skip = next + 2;
  }
  m_inBody = false;
  if (length > kMaxPicture) {
    AULIX_WARN("CCameraFeed::Take", "a part of more than %zu bytes: skipped", kMaxPicture);
    m_input.clear();
    return false;
  }
  Publish(m_input.substr(0, length));
  m_input.erase(0, std::min(skip, m_input.size()));
  return true;
}

void CCameraFeed::Publish(std::string picture) {
  // An empty m_newest means that nothing is waiting, so an empty part must be neither stored nor
  // counted.
  if (picture.empty())
    return;
  std::lock_guard guard(m_lock);
  m_newest = std::move(picture);
  ++m_received;
  m_changed.notify_all();
}

void CCameraFeed::End() {
  std::lock_guard guard(m_lock);
  m_ended = true;
  m_changed.notify_all();
}

std::size_t CCameraFeed::Arrived(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<CCameraFeed*>(self)->Take(data, size * count);
  // libcurl aborts the transfer if the callback reports fewer bytes than it was given.
  return size * count;
}

void CCameraFeed::Run() {
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    AULIX_WARN("CCameraFeed::Run", "libcurl cannot start: no camera pictures");
    if (easy)
      curl_easy_cleanup(easy);
    if (multi)
      curl_multi_cleanup(multi);
    End();
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
  // A status of 400 or above ends the transfer, so an error page is not parsed as pictures.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CCameraFeed::Arrived);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard guard(m_lock);
    m_multi = multi;
  }
  for (;;) {
    {
      // Checked after the handle is shared: a stop that came earlier is seen here, and a later one
      // wakes the poll below.
      std::lock_guard guard(m_lock);
      if (m_stop)
        break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0)
      break;
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left))
    if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
      AULIX_INFO("CCameraFeed::Run", "camera stream ended: %s", curl_easy_strerror(message->data.result));
  {
    // Cleared under the lock before the cleanup, so that Stop cannot wake a handle already freed.
    std::lock_guard guard(m_lock);
    m_multi = nullptr;
  }
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  End();
}
