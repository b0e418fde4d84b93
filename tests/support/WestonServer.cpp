/*
 * Starts a headless Weston in a temporary runtime folder and probes its socket until a connection
 * succeeds. The constructor does not throw for a failed start but records the reason in m_failure,
 * so callers check that before they use the socket. The destructor copes with a start that stopped
 * at any step.
 */
#include "WestonServer.h"

#include "WaitUntil.h"

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool TakesConnections(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating zero must both fit in sun_path; an equal length already leaves no
  // room for the zero.
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  // A real connect is tried because a socket file can exist before anything listens on it.
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

WestonServer::WestonServer() {
  if (access("/usr/bin/weston", X_OK) != 0) {
    m_failure = "/usr/bin/weston is not installed (scripts/setup installs it)";
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-weston-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    m_failure = "mkdtemp failed";
    return;
  }
  m_dir = pattern;
  // The kiosk shell starts no helper clients of its own; no configuration of the user's
  // is read. Pictures are judged from the client's own window picture, so nothing renders.
  ProcessSpec spec{"/usr/bin/weston",
                   {"--backend=headless-backend.so", "--shell=kiosk-shell.so", "--no-config", "--idle-time=0",
                    "--width=1366", "--height=768", "--socket=wayland-lumora"},
                   {{"XDG_RUNTIME_DIR", m_dir.string()}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}},
                   {}};
  try {
    m_process = std::make_unique<ChildProcess>(spec);
  } catch (const std::exception& e) {
    m_failure = e.what();
    return;
  }
  bool up = WaitUntil(
      [this] {
        // An exit of the process also ends the wait, so a failed start is reported at once instead
        // of after 30 seconds.
        return TakesConnections(SocketPath()) || m_process->WaitExit(std::chrono::milliseconds(0)).has_value();
      },
      std::chrono::seconds(30));
  // The wait succeeds for an early exit too, so a second probe tells a running server from a dead
  // one.
  if (!up || !TakesConnections(SocketPath()))
    m_failure = "weston did not start: " + Output();
}

WestonServer::~WestonServer() {
  if (m_process) {
    // Weston is asked to end and gets up to ten seconds before the handle is dropped; its folder
    // is removed only after that.
    m_process->Signal(SIGTERM);
    m_process->WaitExit(std::chrono::seconds(10));
    m_process.reset();
  }
  // The path is empty if the constructor returned before it made a folder.
  if (!m_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
}

std::string WestonServer::Output() { return m_process ? m_process->Stdout() + m_process->Stderr() : std::string(); }

}  // namespace testsupport
