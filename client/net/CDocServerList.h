#pragma once
// The document servers the engine announced, in the order first announced, with their
// measured rates; the session data owns the list. The GUI thread adds servers while the
// speed test writes rates, so every operation takes the list's own lock.
#include "DocServerRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDocServerList {
public:
  // Overwrites the entry with the same host and port (false) or appends (true).
  bool AddDocServer(const DocServerRecord& entry);

  std::size_t Size() const;
  // False when the list has no such index.
  bool Get(std::size_t index, DocServerRecord& entry) const;
  void SetRate(std::size_t index, std::int32_t rate);
  std::vector<DocServerRecord> Snapshot() const;

private:
  mutable std::mutex m_mutex;
  std::vector<DocServerRecord> m_servers;
};

// Receives the measured list on the speed test's thread.
using DocServerHandOver = std::function<void(const std::vector<DocServerRecord>&)>;

// Starts the speed test on its own thread and returns. The thread shares the list. A test
// started later replaces it: the older one stops and hands nothing over.
void StartDocServerTest(std::shared_ptr<CDocServerList> servers, DocServerHandOver handOver);

// The test itself: each server's /test.ashx?Size=10240 timed, 1000000 when silent.
void TestDocServerSpeed(CDocServerList& servers, const DocServerHandOver& handOver);
