#pragma once
// A short blocking conversation with the PulseAudio server (PipeWire's pulse server works
// the same): connect, run one operation at a time to its end, disconnect. For the device
// lists and the volume of the default playback device. The GUI thread calls it, so the
// whole conversation has a deadline: a server that stops answering fails it instead of
// freezing the window.
#include <chrono>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

class CPulseQuery {
public:
  static constexpr std::chrono::milliseconds kDeadline{2000};

  CPulseQuery() : m_deadline(std::chrono::steady_clock::now() + kDeadline) {}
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
  // One round of the main loop, waiting at most until the deadline; false when it passed
  // or the loop failed.
  bool Iterate();

  std::chrono::steady_clock::time_point m_deadline;
  pa_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
};
