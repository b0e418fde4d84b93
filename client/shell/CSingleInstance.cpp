/*
 * Decides which process is the first instance and lets a later one ask it to come forward. Acquire
 * must succeed before Serve, because Serve deletes whatever socket file it finds under the name.
 * Serve then starts a thread that accepts one client at a time, checks its user and its request,
 * calls the callback and answers. AskToRaise is the other end of that exchange and needs no
 * object.
 */
#include "CSingleInstance.h"

#include "AppPaths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kAnswerTimeoutMs = 3000;

bool SocketAddress(sockaddr_un& address) {
  std::string path = CSingleInstance::SocketPath();
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminator, so a length equal to the array size is already
  // too long.
  if (path.size() >= sizeof(address.sun_path))
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// Reads byte by byte up to the expected length, so a mismatch shows only once that many bytes have
// come. The timeout restarts for each byte.
bool ReadLine(int fd, const char* expected, int timeoutMs) {
  std::string text;
  char c;
  pollfd wait{fd, POLLIN, 0};
  while (text.size() < std::strlen(expected)) {
    if (poll(&wait, 1, timeoutMs) <= 0 || read(fd, &c, 1) != 1)
      return false;
    text += c;
  }
  return text == expected;
}

bool WriteAll(int fd, const char* text) {
  std::size_t length = std::strlen(text);
  // MSG_NOSIGNAL turns a peer that has hung up into a failed send instead of a SIGPIPE that would
  // end the process.
  return send(fd, text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

}  // namespace

std::string CSingleInstance::LockPath() { return GetRuntimeFolder() + "/LumoraStu.lock"; }

std::string CSingleInstance::SocketPath() { return GetRuntimeFolder() + "/LumoraStu"; }

CSingleInstance::~CSingleInstance() {
  m_stopping = true;
  // Wakes the thread blocked in accept4. The descriptor is closed only after the join, so the loop
  // cannot use a number that has been reused.
  if (m_listenFd >= 0)
    shutdown(m_listenFd, SHUT_RDWR);
  if (m_server.joinable())
    m_server.join();
  if (m_listenFd >= 0) {
    close(m_listenFd);
    unlink(SocketPath().c_str());
  }
  // Released last: a new instance can take the lock only once the old socket file is gone, so the
  // unlink above cannot hit its socket.
  if (m_lockFd >= 0)
    close(m_lockFd);
}

bool CSingleInstance::Acquire() {
  m_lockFd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_lockFd < 0)
    return true;
  // Only EWOULDBLOCK means that another process holds the lock; any other failure counts as being
  // first.
  return flock(m_lockFd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

bool CSingleInstance::Serve(std::function<void()> raise) {
  sockaddr_un address;
  if (!SocketAddress(address))
    return false;
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0)
    return false;
  // Holding the lock, this process owns the name: a socket file left by a crash goes.
  unlink(address.sun_path);
  // The mask makes bind create the socket file without group or other access. It applies to the
  // whole process, so it is put back at once.
  mode_t previous = umask(0077);
  bool bound = bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  umask(previous);
  if (!bound || listen(m_listenFd, 4) != 0) {
    close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  m_raise = std::move(raise);
  m_server = std::thread([this] { ServeLoop(); });
  return true;
}

void CSingleInstance::ServeLoop() {
  while (!m_stopping) {
    int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      return;
    }
    if (SameUser(client) && ReadLine(client, kRequest, kAnswerTimeoutMs)) {
      // The answer follows the callback's return, so a slow callback can outlast the asker's
      // timeout.
      m_raise();
      WriteAll(client, kAnswer);
    }
    close(client);
  }
}

bool CSingleInstance::AskToRaise() {
  sockaddr_un address;
  if (!SocketAddress(address))
    return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  WriteAll(fd, kRequest) && ReadLine(fd, kAnswer, kAnswerTimeoutMs);
  close(fd);
  return answered;
}
