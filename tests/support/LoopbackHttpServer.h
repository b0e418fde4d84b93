#pragma once
// A real HTTP (or HTTPS) server on 127.0.0.1 with a free port, serving handlers that the
// test programs. Handlers run on the server's threads.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackHttpServer {
public:
  // Plain HTTP.
  LoopbackHttpServer();
  // HTTPS with the given PEM certificate and key files.
  LoopbackHttpServer(const std::string& certFile, const std::string& keyFile);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Register handlers before Start().
  httplib::Server& Server() { return *m_server; }

  // Binds a free port and serves until destruction; returns once requests are accepted.
  void Start();
  void Stop();

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port><path>" (https for a TLS server).
  std::string Url(const std::string& path = "/") const;

private:
  std::unique_ptr<httplib::Server> m_server;
  bool m_tls = false;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace testsupport
