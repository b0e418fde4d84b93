#include "CurlLimits.h"

#include "CDownloadThread.h"

#include <map>
#include <mutex>
#include <string>

namespace {

constexpr long kConnectTimeoutMs = 10000;
// Any real transfer beats this; a trickle below it must not hold a transfer for ever.
constexpr long kLowSpeedBytesPerSecond = 1024;

}  // namespace

void SetStallLimits(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, GetDownloadTestOptions().lowSpeedSeconds);
  SetTestRoute(curl);
}

void SetTestRoute(CURL* curl) {
  std::string connectTo = GetDownloadTestOptions().connectTo;
  if (connectTo.empty())
    return;
  // libcurl reads the list, not a copy, while the transfer runs: one list per rule, kept
  // for the process (tests use one or two) and never destroyed, since a detached transfer may
  // still start while the process's statics are being torn down at exit. An empty host and
  // port match every address.
  static auto* mutex = new std::mutex;
  static auto* routes = new std::map<std::string, curl_slist>;
  std::lock_guard lock(*mutex);
  auto [route, added] = routes->try_emplace("::" + connectTo);
  if (added)
    route->second = curl_slist{const_cast<char*>(route->first.c_str()), nullptr};
  curl_easy_setopt(curl, CURLOPT_CONNECT_TO, &route->second);
}
