/*
 * Listens on a loopback port and runs one thread that accepts connections and keeps their
 * descriptors open without reading or writing. The destructor wakes that thread through an
 * eventfd, joins it, and only then closes the descriptors it was using.
 */
#include "SilentServer.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

SilentServer::SilentServer() : m_wake(eventfd(0, EFD_CLOEXEC)) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back for m_port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 64) != 0 ||
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("SilentServer: cannot listen");
  m_port = ntohs(address.sin_port);
  m_thread = std::thread(&SilentServer::AcceptLoop, this);
}

SilentServer::~SilentServer() {
  // An eventfd takes eight-byte writes; a nonzero value makes m_wake readable and ends the endless
  // poll.
  std::uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
  m_thread.join();
  for (int fd : m_connections)
    close(fd);
  close(m_listen);
  close(m_wake);
}

std::string SilentServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void SilentServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
    // The wake descriptor is checked first, so a pending connection cannot delay the shutdown.
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
      return;
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    std::lock_guard lock(m_mutex);
    m_connections.push_back(fd);
    ++m_accepted;
  }
}

}  // namespace testsupport
