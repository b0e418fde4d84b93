// The demo class played by lumora-sim at speed 20 through the real classroom window and the
// real engine (offscreen). Figures: the room events handled per second in the busiest
// second, the longest time the window's thread spent on one message (any message: room
// events, timers, paints), and the resident memory when the class has ended.
#include "CData.h"
#include "CSimProcess.h"
#include "TempDataDir.h"
#include "SimClassBench.h"
#include "UITestDriver.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>

namespace {

using namespace benchwindow;

void BM_DemoClassAtSpeed20(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::TempDataDir home;
    std::filesystem::create_directories(home.DataHome() / "LumoraStu");
    CSimProcess sim("demo.json", home.Root() / "record.jsonl", 0, 0, 20.0);
    EnterSimClass(home, sim);

    TimedWindow window;
    window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800);
    window.ShowWindow(true);
    auto start = Clock::now();
    bool ended = uitest::PumpUntil([] { return CData::Instance().GetClassState() == "2"; }, 120000);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    uitest::PumpPending();

    int busiest = 0;
    for (const auto& [second, count] : window.perSecond)
      busiest = std::max(busiest, count);
    state.counters["class_ended"] = ended ? 1 : 0;
    state.counters["busiest_events_per_s"] = busiest;
    state.counters["longest_message_ms"] = std::chrono::duration<double, std::milli>(window.longest).count();
    state.counters["longest_message_id"] = window.longestMessage;
    state.counters["longest_message_wparam"] = static_cast<double>(window.longestParam);
    state.counters["rss_end_mb"] = ResidentMb();
    state.counters["messages_over_10ms"] = static_cast<double>(window.slow.size());
    for (const auto& slow : window.slow)
      std::fprintf(stderr, "slow message %u/%lu: %.1f ms\n", slow.message, static_cast<unsigned long>(slow.wParam),
                   slow.ms);
    window.DestroyWindow();
    LeaveSimClass();
  }
}
BENCHMARK(BM_DemoClassAtSpeed20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
