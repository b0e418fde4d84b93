// The media player plugin with real libvlc: how long PlayOnce takes until IsPlaying reports
// true, and how much resident memory one player costs idle and while playing.
#include "CinevoPlugin.h"
#include "MediaFiles.h"
#include "ScratchDir.h"

#include "PulseServer.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using cinevotest::PlayerPtr;
using cinevotest::Plugin;

long ResidentKiB() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Ready(benchmark::State& state) {
  std::string pulse = testsupport::EnsurePulseServer();
  if (!pulse.empty() || !Plugin().error.empty()) {
    state.SkipWithError((pulse + Plugin().error).c_str());
    return false;
  }
  return true;
}

const cinevotest::ScratchDir& Clips() {
  static cinevotest::ScratchDir dir;
  static bool written = (cinevotest::WriteWav(dir / "tone.wav", 2.0), cinevotest::WriteMp3(dir / "tone.mp3", 2.0), true);
  (void)written;
  return dir;
}

// Registered first, so that it sees the process before any libvlc instance: the first player
// also loads libvlc's module bank, which later instances share.
void BM_FirstPlayer(benchmark::State& state) {
  if (!Ready(state))
    return;
  for (auto _ : state) {
    long before = ResidentKiB();
    PlayerPtr player = Plugin().NewPlayer();
    state.counters["first_player_KiB"] = static_cast<double>(ResidentKiB() - before);
  }
}
BENCHMARK(BM_FirstPlayer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayOnceUntilIsPlaying(benchmark::State& state, const char* clip) {
  if (!Ready(state))
    return;
  PlayerPtr player = Plugin().NewPlayer();
  const std::vector<std::string> items{(Clips() / clip).string()};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool added = player->PlayOnce(items);
    while (!player->IsPlaying())
      std::this_thread::yield();
    auto took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    player->Stop();
    if (!added)
      state.SkipWithError("PlayOnce added nothing");
  }
}
BENCHMARK_CAPTURE(BM_PlayOnceUntilIsPlaying, wav, "tone.wav")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlayOnceUntilIsPlaying, mp3, "tone.mp3")->UseManualTime()->Unit(benchmark::kMicrosecond);

// Resident memory of `count` further players, after one that loads libvlc's modules.
void BM_MemoryPerPlayer(benchmark::State& state) {
  if (!Ready(state))
    return;
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> items{(Clips() / "tone.wav").string()};
  PlayerPtr first = Plugin().NewPlayer();
  first->PlayLoop(items);
  testsupport::WaitUntil([&] { return first->IsPlaying(); });
  for (auto _ : state) {
    long before = ResidentKiB();
    std::vector<PlayerPtr> players;
    for (int i = 0; i < count; ++i)
      players.push_back(Plugin().NewPlayer());
    long idle = ResidentKiB();
    for (PlayerPtr& player : players)
      player->PlayLoop(items);
    for (PlayerPtr& player : players)
      testsupport::WaitUntil([&] { return player->IsPlaying(); });
    // Let decoding and audio output reach their steady buffers.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long playing = ResidentKiB();
    state.counters["idle_KiB_per_player"] = static_cast<double>(idle - before) / count;
    state.counters["playing_KiB_per_player"] = static_cast<double>(playing - before) / count;
  }
}
BENCHMARK(BM_MemoryPerPlayer)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Run from build/bench, the plugin is in build/bin.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  setenv("LUMORA_BIN_DIR", (exe + "/../bin").c_str(), 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
