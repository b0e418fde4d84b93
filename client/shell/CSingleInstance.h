#pragma once
// One client per user: an exclusive flock on <runtime folder>/LumoraStu.lock, held for
// the life of the process. The first instance serves the local socket
// <runtime folder>/LumoraStu; a second instance sends it one "raise" request, and the
// first then raises its visible window. Nothing else is handed over.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CSingleInstance {
public:
  CSingleInstance() = default;
  // Stops serving and releases the lock.
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // True when this process is the first instance (also when the lock file cannot be
  // made: a client is better than none).
  bool Acquire();

  // First instance: answers raise requests of the same user by calling `raise` on the
  // serving thread. False when the socket cannot be served.
  bool Serve(std::function<void()> raise);

  // Second instance: asks the first to raise its window; true when it answered.
  static bool AskToRaise();

  static std::string LockPath();
  static std::string SocketPath();

private:
  void ServeLoop();

  int m_lockFd = -1;
  int m_listenFd = -1;
  std::function<void()> m_raise;
  std::thread m_server;
  std::atomic<bool> m_stopping{false};
};
