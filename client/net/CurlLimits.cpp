#include "CurlLimits.h"

#include "CDownloadThread.h"

namespace {

constexpr long kConnectTimeoutMs = 10000;
// Any real transfer beats this; a trickle below it must not hold a transfer for ever.
constexpr long kLowSpeedBytesPerSecond = 1024;

}  // namespace

void SetStallLimits(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, GetDownloadTestOptions().lowSpeedSeconds);
}
