/*
 * Starts a bridge and observes it from outside, through the file of recorded calls and its
 * standard output. Both grow while it runs, so the Wait methods read them afresh until enough is
 * there. The constructor does not wait for the socket; a client has to retry until it can connect.
 */
#include "BridgeProcess.h"

#include "WaitUntil.h"

#include <QLocalServer>

#include <atomic>
#include <sstream>

#include <unistd.h>

namespace vistreltest {

QString UniqueSocketName() {
  // The process id separates test programs running side by side, the counter the names within one.
  static std::atomic<int> counter{0};
  return QString("vistrel-test-%1-%2").arg(getpid()).arg(counter++);
}

// m_recordPath is built from m_dir, which must therefore stay declared before it.
BridgeProcess::BridgeProcess(const BridgeOptions& options)
    : m_name(UniqueSocketName()), m_recordPath((m_dir.Root() / "calls.jsonl").string()) {
  testsupport::ProcessSpec launch{(testsupport::BinDir() / "vistrel").string(),
                                  {"-p", m_name.toStdString()},
                                  {{"QT_QPA_PLATFORM", "offscreen"}},
                                  {}};
  if (options.record)
    launch.env["CLASSINSDK_RECORD_FILE"] = m_recordPath;
  if (options.debug)
    launch.args.push_back("-d");
  if (options.resultCodes)
    launch.env["CLASSINSDK_RESULT_CODES"] = *options.resultCodes;
  m_process = std::make_unique<testsupport::ChildProcess>(launch);
}

BridgeProcess::~BridgeProcess() {
  // The process has to be gone before its socket file is removed.
  m_process.reset();
  QLocalServer::removeServer(m_name);
}

std::vector<nlohmann::json> BridgeProcess::Records() const {
  std::vector<nlohmann::json> records;
  std::string text = testsupport::ReadFile(m_recordPath);
  text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);  // a line still being written
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    records.push_back(nlohmann::json::parse(line));
  return records;
}

bool BridgeProcess::WaitForRecords(size_t count) {
  return testsupport::WaitUntil([&] { return Records().size() >= count; });
}

int BridgeProcess::CountInOutput(const std::string& needle) {
  const std::string out = m_process->Stdout();
  int count = 0;
  // Continues after each match, so overlapping ones are not counted twice.
  for (size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at + needle.size()))
    ++count;
  return count;
}

bool BridgeProcess::WaitForCount(const std::string& needle, int count) {
  return testsupport::WaitUntil([&] { return CountInOutput(needle) >= count; });
}

}  // namespace vistreltest
