// Start-up of lumora: from starting the process to the classroom window's first paint, on
// the offscreen platform against lumora-sim, median of 20 runs; beside it the same time for
// a bare Qt window, and the ratio of the two.
//
//   build/bench/startup [RUNS]      (LUMORA_BIN_DIR may name another program folder)
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "TempDataDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds until the program says its window was first painted; negative on failure.
double TimeToFirstPaint(const ProcessSpec& spec) {
  auto start = Clock::now();
  ChildProcess child(spec);
  if (!child.WaitForOutput("window first painted", std::chrono::seconds(30)))
    return -1;
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  child.Signal(SIGKILL);
  child.WaitExit(std::chrono::seconds(10));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  if (!std::getenv("LUMORA_BIN_DIR")) {
    // Beside build/bench/ lies build/bin/.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    setenv("LUMORA_BIN_DIR", (self.parent_path().parent_path() / "bin").c_str(), 0);
  }
  TempDataDir home;
  PrivateProgramFolder program;
  CSimProcess sim("demo.json", home.Root() / "actions.jsonl");
  WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + sim.HttpBase() +
                                            "/set/set.xml\nAccount=" + sim.HttpBase() + "\n");

  ProcessSpec client{program.Program().string(),
                     {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"},
                     {{"QT_QPA_PLATFORM", "offscreen"}, {"LUMORA_DEPLOY", (home.Root() / "deploy.ini").string()}},
                     {}};
  ProcessSpec bare{(BinDir().parent_path() / "bench" / "bare_qt_window").string(), {},
                   {{"QT_QPA_PLATFORM", "offscreen"}}, {}};

  std::vector<double> clientTimes, bareTimes;
  for (int run = 0; run < runs; ++run) {
    double c = TimeToFirstPaint(client), b = TimeToFirstPaint(bare);
    if (c < 0 || b < 0) {
      std::fprintf(stderr, "startup: run %d: no first paint\n", run + 1);
      return 1;
    }
    clientTimes.push_back(c);
    bareTimes.push_back(b);
  }
  double lumora = Median(clientTimes), qt = Median(bareTimes);
  std::printf("runs: %d\n", runs);
  std::printf("lumora, start to classroom window first painted: median %.1f ms (min %.1f, max %.1f)\n", lumora,
              *std::min_element(clientTimes.begin(), clientTimes.end()),
              *std::max_element(clientTimes.begin(), clientTimes.end()));
  std::printf("bare Qt window, start to first paint:          median %.1f ms\n", qt);
  std::printf("Qt's own share: %.2f of the client's start-up\n", lumora > 0 ? qt / lumora : 0);
  return 0;
}
