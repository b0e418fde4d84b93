/*
 * Runs an httplib server on a thread of its own and makes the certificate for its TLS form. The
 * order is construct, register handlers, Start, then Url, since the port is 0 until Start has
 * bound one.
 */
#include "LoopbackHttpServer.h"

#include "ChildProcess.h"
#include "WaitUntil.h"

#include <stdexcept>

namespace testsupport {

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>()) {}

LoopbackHttpServer::LoopbackHttpServer(const std::string& certFile, const std::string& keyFile)
    : m_server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), m_tls(true) {
  if (!m_server->is_valid())
    throw std::runtime_error("TLS server: cannot load " + certFile);
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Start() {
  // Binding happens on the calling thread, so the port is known, and a failure can be thrown,
  // before the server thread starts.
  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port <= 0)
    throw std::runtime_error("cannot bind a loopback port");
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  // Waits for the listening loop, so that a Stop right after Start finds a running server.
  if (!WaitUntil([this] { return m_server->is_running(); }))
    throw std::runtime_error("loopback server did not start");
}

void LoopbackHttpServer::Stop() {
  // Makes Stop do nothing before Start or on a second call, so the destructor can follow an
  // explicit Stop.
  if (!m_thread.joinable())
    return;
  m_server->stop();
  m_thread.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

TestCertificate MakeLoopbackCertificate(const std::filesystem::path& folder) {
  TestCertificate made{(folder / "cert.pem").string(), (folder / "key.pem").string()};
  // The two empty fields keep the test's own environment and working folder.
  auto result = RunProcess({"/usr/bin/openssl",
                            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key, "-out", made.cert,
                             "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                            {},
                            {}});
  if (result.timedOut || result.exitCode != 0)
    throw std::runtime_error("openssl could not make a test certificate: " + result.err);
  return made;
}

}  // namespace testsupport
