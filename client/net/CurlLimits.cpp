#include "CurlLimits.h"

#include "CDownloadThread.h"

namespace {

constexpr long kConnectTimeoutMs = 10000;

}  // namespace

void SetStallLimits(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, GetDownloadTestOptions().lowSpeedSeconds);
}
