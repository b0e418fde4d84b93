/*
 * Runs the lumora-sim program from the build's bin folder and learns its ports from what it
 * prints. The constructor blocks until the simulator has announced itself, so the address methods
 * can rely on both stored ports. RoomAddresses and DeploySettings only format those ports as text.
 */
#include "CSimProcess.h"
#include "TextPattern.h"

#include <stdexcept>

CSimProcess::CSimProcess(const std::string& scenario, const std::filesystem::path& record, int httpPort, int roomPort,
                         double speed) {
  auto bin = testsupport::BinDir();
  m_process = std::make_unique<testsupport::ChildProcess>(testsupport::ProcessSpec{
      (bin / "lumora-sim").string(),
      {"--scenario", (bin / "scenarios" / scenario).string(), "--record", record.string(), "--http-port",
       std::to_string(httpPort), "--room-port", std::to_string(roomPort), "--upload-dir",
       (record.parent_path() / "uploads").string(), "--speed", std::to_string(speed)},
      {},
      {}});
  // The simulator prints this text after the line with the ports, so once it has arrived the
  // pattern below has both numbers to find.
  if (!m_process->WaitForOutput("room addresses:", std::chrono::seconds(60)))
    throw std::runtime_error("lumora-sim did not start: " + m_process->Stderr());
  std::string out = m_process->Stdout();
  auto ports = testsupport::TextPattern(R"(http=(\d+) room=(\d+))").Groups(out);
  if (ports.empty())
    throw std::runtime_error("lumora-sim printed no ports: " + out);
  m_httpPort = std::stoi(ports[1]);
  m_roomPort = std::stoi(ports[2]);
}

std::string CSimProcess::RoomAddresses() const {
  std::string room = "127.0.0.1:" + std::to_string(m_roomPort);
  return room + "/proxy|" + room + "/media|127.0.0.1:" + std::to_string(m_httpPort) + "/docsvr";
}

std::string CSimProcess::DeploySettings() const {
  std::string http = HttpBase();
  return "[Env0]\nRoom=" + RoomAddresses() + "\nClassCtrl=" + http + "/set/set.xml\nMusic=" + http +
         "\nChatPicture=" + http + "/liveclass/teacher/assets/images/chat/\nVoiceUpload=" + http +
         "/upload\nAccount=" + http + "\n";
}
