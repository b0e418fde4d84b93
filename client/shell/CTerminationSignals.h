#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop logout, a shutdown, Ctrl+C in a terminal, the
// terminal closed) leave the class the way the window's close does instead of killing the process on the spot. The first
// signal runs a callback on a watcher thread; a second one, while leaving, ends the
// process at once with 128 + the signal number.
#include <functional>
#include <thread>

class CTerminationSignals {
public:
  CTerminationSignals() = default;
  ~CTerminationSignals();
  CTerminationSignals(const CTerminationSignals&) = delete;
  CTerminationSignals& operator=(const CTerminationSignals&) = delete;

  // Installs the handlers; `onFirst` gets the signal number on the watcher thread. False
  // when the handlers could not be installed (the default actions then stay).
  bool Start(std::function<void(int)> onFirst);

private:
  void Watch();

  std::function<void(int)> m_onFirst;
  std::thread m_watcher;
  int m_pipe[2] = {-1, -1};
};
