#pragma once
// A TCP server on 127.0.0.1 that accepts every connection and never answers: the hung
// web server a client must give up on. Closing it releases whatever still waits.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class SilentServer {
public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return m_port; }
  std::string Url(const std::string& path = "/") const;
  int Accepted() const { return m_accepted; }

private:
  void AcceptLoop();

  int m_listen = -1;
  int m_wake = -1;
  int m_port = 0;
  std::atomic<int> m_accepted{0};
  std::mutex m_mutex;
  std::vector<int> m_connections;
  std::thread m_thread;
};

}  // namespace testsupport
