// The engine against lumora-sim: shape records per second from the simulator through the
// engine to posted messages handed back by a window, and the time to join a room.
// Run from build/: LUMORA_BIN_DIR=bin bench/aulix_room
#include "AulixApi.h"
#include "CMessageQueue.h"
#include "CSimProcess.h"
#include "ClassEvent.h"
#include "TempDataDir.h"
#include "WinMessages.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kBurst = 200000;  // shapes in bench-shapes.json

// Waits for `event`, handing every payload back as the classroom window does.
bool WaitFor(CMessageQueue& window, CClassRoom* room, int event) {
  while (auto message = window.Pop(std::chrono::seconds(30))) {
    room->EventDone(static_cast<int>(message->wParam), reinterpret_cast<MsgPayload*>(message->lParam));
    if (static_cast<int>(message->wParam) == event)
      return true;
  }
  return false;
}

void BM_ShapeRecordsThroughEngine(benchmark::State& state) {
  InitLibrary("", nullptr, nullptr);
  for (auto _ : state) {
    testsupport::TempDataDir data;
    CSimProcess sim("bench-shapes.json", data.Root() / "actions.jsonl");
    CMessageQueue window;
    CClassRoom* room = LoginClass("1001", "bench", "5001", "0", "", window.Handle(), sim.RoomAddresses().c_str(), "");
    long records = 0;
    Clock::time_point first{};
    while (records < kBurst) {
      auto message = window.Pop(std::chrono::seconds(30));
      if (!message) {
        state.SkipWithError("shapes stopped coming");
        break;
      }
      auto* payload = reinterpret_cast<MsgPayload*>(message->lParam);
      if (message->wParam == EV_SHAPES) {
        if (records == 0)
          first = Clock::now();
        records += payload->i0;
      }
      room->EventDone(static_cast<int>(message->wParam), payload);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - first).count());
    LogoutClass(&room);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  ReleaseLib();
}
BENCHMARK(BM_ShapeRecordsThroughEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RoomJoin(benchmark::State& state) {
  InitLibrary("", nullptr, nullptr);
  testsupport::TempDataDir data;
  CSimProcess sim("test-account.json", data.Root() / "actions.jsonl");
  CMessageQueue window;
  for (auto _ : state) {
    auto start = Clock::now();
    CClassRoom* room = LoginClass("1001", "bench", "5001", "0", "", window.Handle(), sim.RoomAddresses().c_str(), "");
    if (!WaitFor(window, room, EV_ROOM_ENTERED))
      state.SkipWithError("room not entered");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    LogoutClass(&room);
    window.TakeAll();  // leftovers belong to the released session; ReleaseLib frees them
  }
  ReleaseLib();
}
BENCHMARK(BM_RoomJoin)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
