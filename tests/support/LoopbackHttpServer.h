#pragma once
// A real HTTP (or HTTPS) server on 127.0.0.1 with a free port, serving handlers that the
// test programs. Handlers run on the server's threads.
#include <httplib.h>

#include <filesystem>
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

struct TestCertificate {
  std::string cert;  // PEM; trusting it as a CA file trusts the server
  std::string key;   // PEM, unencrypted
};

// A fresh self-signed certificate for 127.0.0.1 (CN and IP subject name), made with
// /usr/bin/openssl as cert.pem and key.pem in `folder`; throws std::runtime_error with
// openssl's complaint when it cannot.
TestCertificate MakeLoopbackCertificate(const std::filesystem::path& folder);

}  // namespace testsupport
