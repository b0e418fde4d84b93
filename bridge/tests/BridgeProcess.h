#pragma once
// A running `vistrel` from build/bin on the offscreen platform, with a socket name of its own
// and the classroom SDK stand-in recording into a private file.
#include "ChildProcess.h"
#include "TempDataDir.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vistreltest {

struct BridgeOptions {
  bool debug = true;
  bool record = true;                      // let the SDK stand-in record its calls
  std::optional<std::string> resultCodes;  // CLASSINSDK_RESULT_CODES; unset when empty
};

class BridgeProcess {
public:
  explicit BridgeProcess(const BridgeOptions& options = {});
  // Kills the bridge and removes the socket file it leaves behind.
  ~BridgeProcess();

  const QString& Name() const { return m_name; }
  testsupport::ChildProcess& Process() { return *m_process; }

  // The SDK calls recorded so far, one JSON object each.
  std::vector<nlohmann::json> Records() const;
  // Waits until at least `count` calls have been recorded.
  bool WaitForRecords(size_t count);
  // How often `needle` has appeared on standard output so far.
  int CountInOutput(const std::string& needle);
  bool WaitForCount(const std::string& needle, int count);

private:
  testsupport::TempDataDir m_dir;
  QString m_name;
  std::string m_recordPath;
  std::unique_ptr<testsupport::ChildProcess> m_process;
};

// A socket name no other test uses.
QString UniqueSocketName();

}  // namespace vistreltest
