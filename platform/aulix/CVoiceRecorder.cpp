/*
 * Captures sound from one source, encodes it with LAME and writes it to a file while the owner
 * carries on. Start opens capture, file and encoder, then hands all three to the thread in Run,
 * which closes them through Finish. Stop only stores how many samples to keep in m_keepSamples;
 * Run reads on until that many are written. m_control guards the handover between Start, Stop,
 * Abandon and the end of Run, and m_changed wakes whoever waits for it.
 */
#include "CVoiceRecorder.h"

#include "CEngineLog.h"

#include <lame/lame.h>

#include <algorithm>
#include <vector>

CVoiceRecorder::CVoiceRecorder(std::function<void()> finished) : m_finished(std::move(finished)) {}

CVoiceRecorder::~CVoiceRecorder() { Abandon(); }

void CVoiceRecorder::Abandon() {
  {
    // Run takes the same lock before it decides whether to tell, so it finds m_quiet set together
    // with the release.
    std::lock_guard lock(m_control);
    m_quiet = true;
    m_keepSamples = 0;  // nobody waits for the file: end after the read under way
  }
  m_changed.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

int CVoiceRecorder::Start(const std::string& source, const std::string& mp3Path) {
  std::unique_lock lock(m_control);
  // The wait gives up m_control, which Run needs to clear m_running. A recording nobody has
  // stopped skips the wait and yields kBusy at once.
  if (m_running && m_keepSamples != kUnbounded)  // a released recording completes its file
    m_changed.wait_for(lock, kCompletionGrace, [this] { return !m_running; });
  if (m_running)
    return kBusy;
  // Needed before m_thread is assigned below: assigning to a std::thread that is still joinable
  // terminates the process.
  if (m_thread.joinable())
    m_thread.join();  // the last recording's thread has finished its file
  // Taken before the source opens, so the time spent opening it counts as held.
  m_started = std::chrono::steady_clock::now();
  std::string reason;
  auto opened = m_capture.Open(source, kSampleRate, 50, reason);
  if (opened != CPulseCapture::OpenError::None) {
    AULIX_WARN("CVoiceRecorder::Start", "cannot open source %s: %s", source.c_str(), reason.c_str());
    return opened == CPulseCapture::OpenError::NoServer ? kNoServer : kNoSource;
  }
  m_file = std::fopen(mp3Path.c_str(), "wb");
  if (!m_file || !OpenEncoder()) {
    AULIX_WARN("CVoiceRecorder::Start", "cannot write %s", mp3Path.c_str());
    Finish();
    return kFileError;
  }
  m_path = mp3Path;
  // The last Stop left its sample count here; unless it is reset before the thread starts, Run
  // would end the new recording at the old length.
  m_keepSamples = kUnbounded;
  m_running = true;
  m_thread = std::thread(&CVoiceRecorder::Run, this);
  AULIX_INFO("CVoiceRecorder::Start", "recording %s into %s", source.c_str(), mp3Path.c_str());
  return kStarted;
}

bool CVoiceRecorder::OpenEncoder() {
  m_lame = lame_init();
  if (!m_lame)
    return false;
  lame_set_num_channels(m_lame, 1);
  lame_set_in_samplerate(m_lame, kSampleRate);
  lame_set_out_samplerate(m_lame, kSampleRate);
  lame_set_mode(m_lame, MONO);
  lame_set_brate(m_lame, 32);
  lame_set_quality(m_lame, 5);
  return lame_init_params(m_lame) >= 0;
}

void CVoiceRecorder::Run() {
  std::vector<std::int16_t> samples(kSampleRate / 20);
  std::vector<std::int16_t> pending;  // heard, but ahead of the time held so far
  long long written = 0;
  for (;;) {
    long long keep = m_keepSamples;
    long long due = keep != kUnbounded ? keep : HeldSamples(std::chrono::steady_clock::now());
    // Encodes only what the held time covers. With 1500 samples due, 1102 written and 1102
    // pending, 398 are taken and 704 stay. The lower bound matters after Abandon, when due is 0
    // and the difference turns negative.
    size_t take = static_cast<size_t>(std::clamp(due - written, 0LL, static_cast<long long>(pending.size())));
    if (!Encode(pending.data(), take))
      break;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(take));
    written += static_cast<long long>(take);
    if (keep != kUnbounded && written >= keep)
      break;  // what the source sends beyond it was heard after the release
    if (keep == kUnbounded && !pending.empty()) {
      // The source runs ahead of the clock: wait for the clock or the release, not for more sound,
      // so that a release finds the file's sound at hand.
      std::unique_lock lock(m_control);
      // 704 samples left over give 704 * 1000 / 22050 + 1 = 32 ms; the added 1 makes up for the
      // rounding down, so the wait is never zero.
      auto ahead = std::chrono::milliseconds(static_cast<long long>(pending.size()) * 1000 / kSampleRate + 1);
      m_changed.wait_for(lock, ahead, [this] { return m_keepSamples != kUnbounded; });
      continue;
    }
    if (!m_capture.Read(samples)) {
      AULIX_WARN("CVoiceRecorder::Run", "capture stream ended");
      break;
    }
    pending.insert(pending.end(), samples.begin(), samples.end());
  }
  Finish();
  AULIX_INFO("CVoiceRecorder::Run", "recording %s done, %lld ms", m_path.c_str(), written * 1000 / kSampleRate);
  bool stopped;
  {
    // Clearing m_running and reading m_keepSamples under one lock settles who tells: a Stop that
    // came earlier leaves it to this thread, a later one sees m_running false and tells itself.
    std::lock_guard lock(m_control);
    m_running = false;
    stopped = m_keepSamples != kUnbounded;
  }
  m_changed.notify_all();
  if (stopped)
    Tell();  // otherwise Stop does, when it comes
}

void CVoiceRecorder::Tell() {
  if (m_finished && !m_quiet)
    m_finished();
}

long long CVoiceRecorder::HeldSamples(std::chrono::steady_clock::time_point now) const {
  // Whole milliseconds, then rounded down to samples: 1234 ms give 27209.
  auto held = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_started);
  return static_cast<long long>(held.count()) * kSampleRate / 1000;
}

bool CVoiceRecorder::Encode(const std::int16_t* samples, size_t count) {
  // LAME's worst case for one chunk, 1.25 times the samples plus 7200 bytes: 1102 samples need
  // 8577.
  unsigned char mp3[kSampleRate / 20 * 5 / 4 + 7200];
  for (size_t done = 0; done < count;) {
    int chunk = static_cast<int>(std::min<size_t>(count - done, kSampleRate / 20));
    // Returns 0 while LAME is still gathering a frame, which is no error; there is just nothing to
    // write yet.
    int bytes = lame_encode_buffer(m_lame, samples + done, samples + done, chunk, mp3, sizeof mp3);
    if (bytes > 0 && std::fwrite(mp3, 1, static_cast<size_t>(bytes), m_file) != static_cast<size_t>(bytes)) {
      AULIX_WARN("CVoiceRecorder::Encode", "write to %s failed", m_path.c_str());
      return false;
    }
    done += static_cast<size_t>(chunk);
  }
  return true;
}

void CVoiceRecorder::Stop() {
  std::lock_guard lock(m_control);
  // A second Stop must not move the end that the first one set, nor tell twice.
  if (!m_thread.joinable() || m_keepSamples != kUnbounded)
    return;
  m_keepSamples = HeldSamples(std::chrono::steady_clock::now());
  AULIX_INFO("CVoiceRecorder::Stop", "recording %s held %lld ms", m_path.c_str(),
             m_keepSamples * 1000 / kSampleRate);
  m_changed.notify_all();
  if (!m_running)
    Tell();  // the capture had already ended: the file is as complete as it gets
}

// Run calls this before it clears m_running, so the next Start finds the file, encoder and capture
// released. The flush must come before lame_close, since it fetches the last sound LAME still
// holds. The null checks let Start use it too when the file could not be opened.
void CVoiceRecorder::Finish() {
  if (m_lame && m_file) {
    unsigned char tail[7200];
    int bytes = lame_encode_flush(m_lame, tail, sizeof tail);
    if (bytes > 0)
      std::fwrite(tail, 1, static_cast<size_t>(bytes), m_file);
  }
  if (m_lame)
    lame_close(m_lame);
  m_lame = nullptr;
  if (m_file)
    std::fclose(m_file);
  m_file = nullptr;
  m_capture.Close();
}
