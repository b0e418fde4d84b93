/*
 * Wraps a PulseAudio simple record stream. Open must succeed before Read can deliver samples;
 * Close ends the stream.
 */
#include "CPulseCapture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

CPulseCapture::~CPulseCapture() { Close(); }

CPulseCapture::OpenError CPulseCapture::Open(const std::string& source, int sampleRate, int chunkMs,
                                             std::string& reason) {
  // Reopening first frees the previous stream, which would otherwise leak.
  Close();
  if (source.empty()) {
    reason = "no source named";
    return OpenError::NoSource;
  }
  pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(sampleRate), 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  // Bytes, not samples: 16000 Hz and 20 ms give 320 samples, so 640 bytes.
  attr.fragsize = static_cast<uint32_t>(sampleRate * chunkMs / 1000 * 2);
  int error = 0;
  m_stream = pa_simple_new(nullptr, "Lumora", PA_STREAM_RECORD, source.c_str(), "capture", &spec, nullptr, &attr, &error);
  if (m_stream)
    return OpenError::None;
  reason = pa_strerror(error);
  // These errors mean the server itself cannot be used; other errors are put down to the source.
  bool noServer = error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_CONNECTIONTERMINATED ||
                  error == PA_ERR_INVALIDSERVER || error == PA_ERR_TIMEOUT || error == PA_ERR_ACCESS;
  return noServer ? OpenError::NoServer : OpenError::NoSource;
}

bool CPulseCapture::Read(std::vector<std::int16_t>& samples) {
  int error = 0;
  // Blocks until the whole vector is filled, so the caller must size it beforehand.
  return m_stream && pa_simple_read(m_stream, samples.data(), samples.size() * sizeof(std::int16_t), &error) == 0;
}

void CPulseCapture::Close() {
  if (m_stream)
    pa_simple_free(m_stream);
  m_stream = nullptr;
}
