// Pages a hostile document server sends, shown by the real classroom window and engine
// (offscreen) from lumora-sim: a white picture of 16000 and one of 30000 pixels square (a
// few megabytes on the wire each) and a page answer that never ends. Figures: the peak
// resident memory while the page is fetched and refused, and the longest time the window's
// thread spent on one message.
#include "CData.h"
#include "CSimProcess.h"
#include "SimClassBench.h"
#include "TempDataDir.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace benchwindow;

struct Figures {
  double seconds = 0;
  double ended = 0;
  double peakMb = 0;
  double endMb = 0;
  double longestMs = 0;
  double longestId = 0;
  double over10ms = 0;
};

Figures PlayClass(const std::string& scenario) {
  Figures figures;
  testsupport::TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  CSimProcess sim(scenario, home.Root() / "record.jsonl");
  EnterSimClass(home, sim);
  TimedWindow window;
  window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800);
  window.ShowWindow(true);
  auto start = Clock::now();
  // The class ends 9 s after the page is shown: the page was fetched and refused by then.
  figures.ended = uitest::PumpUntil([&] {
    figures.peakMb = std::max(figures.peakMb, ResidentMb());
    return CData::Instance().GetClassState() == "2";
  }, 120000);
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  uitest::PumpPending();
  figures.endMb = ResidentMb();
  figures.longestMs = std::chrono::duration<double, std::milli>(window.longest).count();
  figures.longestId = window.longestMessage;
  figures.over10ms = static_cast<double>(window.slow.size());
  for (const auto& slow : window.slow)
    std::fprintf(stderr, "slow message %u/%lu: %.1f ms\n", slow.message, static_cast<unsigned long>(slow.wParam),
                 slow.ms);
  window.DestroyWindow();
  LeaveSimClass();
  return figures;
}

// The engine and the window's application live once per process: every case gets its own,
// and its memory is that case's alone.
Figures PlayClassInChild(const std::string& scenario) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return {};
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    Figures figures = PlayClass(scenario);
    ssize_t written = write(pipeFds[1], &figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 1);
  }
  close(pipeFds[1]);
  Figures figures;
  if (child < 0 || read(pipeFds[0], &figures, sizeof figures) != sizeof figures)
    figures = {};
  close(pipeFds[0]);
  if (child > 0)
    waitpid(child, nullptr, 0);
  return figures;
}

void BM_HostilePage(benchmark::State& state, const std::string& scenario) {
  for (auto _ : state) {
    Figures figures = PlayClassInChild(scenario);
    state.SetIterationTime(figures.seconds);
    state.counters["class_ended"] = figures.ended;
    state.counters["rss_peak_mb"] = figures.peakMb;
    state.counters["rss_end_mb"] = figures.endMb;
    state.counters["longest_message_ms"] = figures.longestMs;
    state.counters["longest_message_id"] = figures.longestId;
    state.counters["messages_over_10ms"] = figures.over10ms;
  }
}
BENCHMARK_CAPTURE(BM_HostilePage, Picture16000Square, std::string("bench-hostile-16000.json"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_HostilePage, Picture30000Square, std::string("bench-hostile-30000.json"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_HostilePage, EndlessAnswer, std::string("bench-hostile-endless.json"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
