#include "CDocServerList.h"

#include "CurlLimits.h"

#include <curl/curl.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr long kTestTimeoutSeconds = 10;

// Each list the room sends starts a test of its own; only the newest one's result counts.
// An older test stops at once instead of waiting out its servers, so a room that sends
// lists again and again holds one test, not a thread per list.
std::atomic<std::uint64_t> g_newestTest{0};

bool Replaced(std::uint64_t test) { return g_newestTest.load() != test; }

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

int StopWhenReplaced(void* test, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Replaced(*static_cast<const std::uint64_t*>(test)) ? 1 : 0;
}

// Milliseconds of the test download, or the no-answer rate; -1 when no handle is free or the
// test was replaced.
std::int32_t MeasureServer(const DocServerRecord& server, std::uint64_t test) {
  CURL* curl = curl_easy_init();
  if (!curl)
    return -1;
  std::string url = "http://" + server.host + ":" + std::to_string(server.port) + "/test.ashx?Size=10240";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, curl_version());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTestTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenReplaced);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &test);
  SetTestRoute(curl);
  if (curl_easy_perform(curl) == CURLE_ABORTED_BY_CALLBACK) {
    curl_easy_cleanup(curl);
    return -1;
  }
  double seconds = 0;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &seconds);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status != 0 ? static_cast<std::int32_t>(seconds * 1000) : DocServerRecord::kNoAnswer;
}

}  // namespace

bool CDocServerList::AddDocServer(const DocServerRecord& entry) {
  std::lock_guard lock(m_mutex);
  for (auto& server : m_servers) {
    if (server.host == entry.host && server.port == entry.port) {
      server = entry;
      return false;
    }
  }
  m_servers.push_back(entry);
  return true;
}

std::size_t CDocServerList::Size() const {
  std::lock_guard lock(m_mutex);
  return m_servers.size();
}

bool CDocServerList::Get(std::size_t index, DocServerRecord& entry) const {
  std::lock_guard lock(m_mutex);
  if (index >= m_servers.size())
    return false;
  entry = m_servers[index];
  return true;
}

void CDocServerList::SetRate(std::size_t index, std::int32_t rate) {
  std::lock_guard lock(m_mutex);
  if (index < m_servers.size())
    m_servers[index].rate = rate;
}

std::vector<DocServerRecord> CDocServerList::Snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_servers;
}

namespace {

void TestSpeeds(CDocServerList& servers, const DocServerHandOver& handOver, std::uint64_t test) {
  DocServerRecord server;
  for (std::size_t index = 0; servers.Get(index, server) && !Replaced(test); ++index) {
    std::int32_t rate = MeasureServer(server, test);
    if (rate >= 0)
      servers.SetRate(index, rate);
  }
  if (handOver && !Replaced(test))
    handOver(servers.Snapshot());
}

}  // namespace

void TestDocServerSpeed(CDocServerList& servers, const DocServerHandOver& handOver) {
  TestSpeeds(servers, handOver, ++g_newestTest);
}

void StartDocServerTest(std::shared_ptr<CDocServerList> servers, DocServerHandOver handOver) {
  std::thread([servers = std::move(servers), handOver = std::move(handOver), test = ++g_newestTest] {
    TestSpeeds(*servers, handOver, test);
  }).detach();
}
