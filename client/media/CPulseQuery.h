#pragma once
// A short blocking conversation with the PulseAudio server (PipeWire's pulse server works
// the same): connect, run one operation at a time to its end, disconnect. For the device
// lists and the volume of the default playback device; never on a time-critical path.
#include <functional>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

class CPulseQuery {
public:
  CPulseQuery() = default;
  ~CPulseQuery();
  CPulseQuery(const CPulseQuery&) = delete;
  CPulseQuery& operator=(const CPulseQuery&) = delete;

  // False when there is no server (the reason in `error`).
  bool Connect(std::string& error);
  pa_context* Context() const { return m_context; }
  // Iterates the main loop until `operation` is done; false when it failed to start or the
  // connection broke. Takes the operation's reference.
  bool Run(pa_operation* operation);

private:
  pa_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
};
