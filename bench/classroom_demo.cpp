// The demo class played by lumora-sim at speed 20 through the real classroom window and the
// real engine (offscreen). Figures: the room events handled per second in the busiest
// second, the longest time the window's thread spent on one message (any message: room
// events, timers, paints), and the resident memory when the class has ended. And typed
// chat while the teacher draws on a full page.
#include "CButtonUI.h"
#include "CData.h"
#include "CWhiteBoardUI.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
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
#include <algorithm>

namespace {

using namespace benchwindow;

void BM_DemoClassAtSpeed20(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::TempDataDir& home = ProcessHome();
    std::unique_ptr<CSimProcess> sim = StartSim("demo.json", home.Root() / "demo-record.jsonl", 20.0);
    EnterSimClass(home, *sim);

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

double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The student types while the teacher draws on a page of 2,000 shapes, 20 changes a second
// (test-live-drawing.json): how long a typed line takes to reach the room (goal: 100 ms),
// and the longest message of the window meanwhile. Polling the record file adds up to a
// few milliseconds to each line.
void BM_ChatWhileTeacherDraws(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::TempDataDir& home = ProcessHome();
    std::filesystem::path record = home.Root() / "drawing-record.jsonl";
    std::unique_ptr<CSimProcess> sim = StartSim("test-live-drawing.json", record);
    EnterSimClass(home, *sim);
    TimedWindow window;
    window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800);
    window.ShowWindow(true);
    CClassControls& c = window.Controls();
    bool drawing = uitest::PumpUntil(
        [&] {
          return c.whiteBoardUI->GetShapeCount() >= 2001 && (c.sendMsgEdt->IsVisible() || c.btnSwitchMp3->IsVisible());
        },
        60000);
    // A class before may have left voice input on: the student switches to typing.
    if (drawing && !c.sendMsgEdt->IsVisible()) {
      uitest::Click(c.btnSwitchMp3);
      drawing = uitest::PumpUntil([&] { return c.sendMsgEdt->IsVisible(); });
    }
    if (!drawing) {
      std::fprintf(stderr, "shapes %d, text input %d, voice switch %d\n", c.whiteBoardUI->GetShapeCount(),
                   c.sendMsgEdt->IsVisible(), c.btnSwitchMp3->IsVisible());
      state.SkipWithError("the page, the stroke or the chat input never came");
    }
    // The class allows a line every few seconds; its clock moves on by that much per line.
    window.Commands().now = [seconds = std::int64_t{0}]() mutable { return seconds += 1000; };
    window.longest = {};
    window.slow.clear();
    std::vector<double> latencies;
    for (int line = 1; drawing && line <= 40; ++line) {
      std::string text = "line " + std::to_string(line) + " while the teacher draws";
      uitest::Click(c.sendMsgEdt);
      uitest::TypeText(window, Utf8ToWide(text));
      auto start = Clock::now();
      uitest::Click(c.btnSendChat);
      if (!uitest::PumpUntil([&] { return testsupport::ReadFile(record).find(text) != std::string::npos; }, 10000)) {
        state.SkipWithError("a line never reached the room");
        break;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      auto next = Clock::now() + std::chrono::milliseconds(250);  // a student types a line now and then
      uitest::PumpUntil([&] { return Clock::now() >= next; });
    }
    state.SetIterationTime(std::max(1e-9, Percentile(latencies, 0.5) / 1000.0));
    state.counters["chat_median_ms"] = Percentile(latencies, 0.5);
    state.counters["chat_max_ms"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.counters["longest_message_ms"] = std::chrono::duration<double, std::milli>(window.longest).count();
    state.counters["messages_over_10ms"] = static_cast<double>(window.slow.size());
    window.DestroyWindow();
    CData::Instance().ClearPageShapes("00020001");
    LeaveSimClass();
  }
}
BENCHMARK(BM_ChatWhileTeacherDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
