#include "CVoiceRecorder.h"

#include "CEngineLog.h"

#include <lame/lame.h>

#include <vector>

CVoiceRecorder::~CVoiceRecorder() { Stop(); }

int CVoiceRecorder::Start(const std::string& source, const std::string& mp3Path) {
  std::lock_guard lock(m_control);
  if (m_thread.joinable())
    return kBusy;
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
  m_stop = false;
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
  std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200);
  while (!m_stop) {
    if (!m_capture.Read(samples)) {
      AULIX_WARN("CVoiceRecorder::Run", "capture stream ended");
      return;
    }
    int bytes = lame_encode_buffer(m_lame, samples.data(), samples.data(), static_cast<int>(samples.size()), mp3.data(),
                                   static_cast<int>(mp3.size()));
    if (bytes > 0 && std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), m_file) != static_cast<size_t>(bytes)) {
      AULIX_WARN("CVoiceRecorder::Run", "write to %s failed", m_path.c_str());
      return;
    }
  }
}

void CVoiceRecorder::Stop() {
  std::lock_guard lock(m_control);
  if (!m_thread.joinable())
    return;
  m_stop = true;
  m_thread.join();
  Finish();
  AULIX_INFO("CVoiceRecorder::Stop", "recording %s done", m_path.c_str());
}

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
