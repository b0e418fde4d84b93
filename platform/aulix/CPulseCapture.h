#pragma once
// A blocking mono 16-bit capture stream from one PulseAudio source.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pa_simple;

class CPulseCapture {
public:
  enum class OpenError { None, NoServer, NoSource };

  CPulseCapture() = default;
  ~CPulseCapture();
  CPulseCapture(const CPulseCapture&) = delete;
  CPulseCapture& operator=(const CPulseCapture&) = delete;

  // Opens `source` at `sampleRate`, delivering about `chunkMs` of samples per Read.
  OpenError Open(const std::string& source, int sampleRate, int chunkMs, std::string& reason);
  // Fills `samples` (its size is the amount read); false on a stream error.
  bool Read(std::vector<std::int16_t>& samples);
  void Close();

private:
  pa_simple* m_stream = nullptr;
};
