// Cross-thread messages per second into one window's queue, drained by one consumer.
#include "CMessageQueue.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

// Starts the given number of threads, each posting 200,000 messages into a queue made anew for the
// iteration, while the benchmark's own thread takes them out in batches. It stops by count, not by
// thread exit: with 8 producers, at 1,600,000 messages.
static void BM_PostMessageIntoOneQueue(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  constexpr int kPerProducer = 200000;
  for (auto _ : state) {
    CMessageQueue queue;
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < kPerProducer; ++i)
          PostMessage(queue.Handle(), WM_MAIN_COMMAND, 0, i);
      });
    long received = 0;
    while (received < static_cast<long>(producers) * kPerProducer) {
      auto batch = queue.TakeAll();
      received += static_cast<long>(batch.size());
      if (batch.empty())
        std::this_thread::yield();
    }
    for (auto& thread : threads)
      thread.join();
  }
  state.SetItemsProcessed(state.iterations() * producers * kPerProducer);
}
// Wall time is the base of the rate, as the producers' work is not in the main thread's CPU time.
BENCHMARK(BM_PostMessageIntoOneQueue)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
