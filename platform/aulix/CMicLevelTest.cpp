/*
 * Opens a capture source and starts a thread that reads it in 50 ms chunks, posting each chunk's
 * peak level to the window. The destructor sets the stop flag and joins; the thread sees the flag
 * between reads.
 */
#include "CMicLevelTest.h"

#include "CEngineLog.h"
#include "ClassEvent.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr int kSampleRate = 16000;
constexpr int kChunkMs = 50;
}  // namespace

CMicLevelTest::~CMicLevelTest() {
  m_stop = true;
  if (m_thread.joinable())
    m_thread.join();
}

bool CMicLevelTest::Open(const std::string& source) {
  std::string reason;
  if (m_capture.Open(source, kSampleRate, kChunkMs, reason) != CPulseCapture::OpenError::None) {
    AULIX_WARN("CMicLevelTest::Open", "cannot open source %s: %s", source.c_str(), reason.c_str());
    return false;
  }
  m_thread = std::thread(&CMicLevelTest::Run, this);
  return true;
}

// Scales the peak against 32768: a peak of 16384 gives half of kMicLevelScale. Widening to int
// first lets -32768 be negated without overflow.
int CMicLevelTest::Level(const std::int16_t* samples, size_t count) {
  int peak = 0;
  for (size_t k = 0; k < count; ++k)
    peak = std::max(peak, std::abs(static_cast<int>(samples[k])));
  return static_cast<int>(static_cast<long>(peak) * kMicLevelScale / 32768);
}

void CMicLevelTest::Run() {
  // One chunk: 16000 * 50 / 1000 = 800 samples.
  std::vector<std::int16_t> samples(kSampleRate * kChunkMs / 1000);
  while (!m_stop) {
    if (!m_capture.Read(samples)) {
      AULIX_WARN("CMicLevelTest::Run", "capture stream ended");
      return;
    }
    PostMessage(m_window, WM_MIC_LEVEL, static_cast<WPARAM>(Level(samples.data(), samples.size())), kMicLevelScale);
  }
}
