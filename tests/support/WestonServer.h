#pragma once
// A private headless Wayland compositor (Weston) for tests that run a window on Qt's wayland
// platform. It has its own runtime folder and socket, so it never meets the user's session;
// clients reach it with WAYLAND_DISPLAY set to SocketPath(), which holds whatever
// XDG_RUNTIME_DIR they have.
#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class WestonServer {
public:
  // Starts Weston and waits until its socket takes connections; Failure() says why not.
  WestonServer();
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  // Empty once the compositor takes clients.
  const std::string& Failure() const { return m_failure; }
  std::string SocketPath() const { return (m_dir / "wayland-lumora").string(); }
  // What the compositor printed, for a failing test's message.
  std::string Output();

private:
  std::filesystem::path m_dir;
  std::unique_ptr<ChildProcess> m_process;
  std::string m_failure;
};

}  // namespace testsupport
