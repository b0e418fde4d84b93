#pragma once
// lumora-sim as a child process for end-to-end tests: starts it with a scenario from
// build/bin/scenarios, waits until it prints its ports, and stops it on request.
#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

class CSimProcess {
public:
  // Throws std::runtime_error when the simulator does not come up.
  CSimProcess(const std::string& scenario, const std::filesystem::path& record, int httpPort = 0, int roomPort = 0,
              double speed = 1.0);

  int HttpPort() const { return m_httpPort; }
  int RoomPort() const { return m_roomPort; }
  std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(m_httpPort); }
  // The room addresses as the engine takes them ("host:port/proxy|...").
  std::string RoomAddresses() const;
  // A deployment file ([Env0]) pointing the client's room and web services at this simulator.
  std::string DeploySettings() const;
  testsupport::ChildProcess& Process() { return *m_process; }

private:
  std::unique_ptr<testsupport::ChildProcess> m_process;
  int m_httpPort = 0;
  int m_roomPort = 0;
};
