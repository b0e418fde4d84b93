// Calendar cell texts per second: the month grid asks for 42 of them on every redraw.
#include "LunarCalendar.h"

#include <benchmark/benchmark.h>

namespace {

// Walks days 1..28 of every month from 1968 to 2041, inside and outside the tables.
void BM_GetLunarCellText(benchmark::State& state)
{
    int year = 1968, month = 1, day = 30;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetLunarCellText(year, month, day));
        if (++day > 28) {
            day = 1;
            if (++month > 12) {
                month = 1;
                year = year == 2041 ? 1968 : year + 1;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetLunarCellText);

void BM_GetLunarDateText(benchmark::State& state)
{
    int day = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetLunarDateText(2024, 6, day));
        day = day % 30 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetLunarDateText);

}  // namespace

BENCHMARK_MAIN();
