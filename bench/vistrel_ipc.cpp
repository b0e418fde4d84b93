// The bridge through its real local socket: "config" messages per second, and the time from an
// "openClassroom" request to its response. The SDK stand-in records nothing here.
#include "BridgeClient.h"
#include "BridgeProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>

namespace {

using vistreltest::BridgeClient;
using vistreltest::BridgeProcess;
using vistreltest::Request;
using vistreltest::Response;

struct Session {
  Session() : bridge(vistreltest::BridgeOptions{false, false, "0"}) {
    if (!client.Connect(bridge.Name()))
      throw std::runtime_error("vistrel does not listen");
  }

  // Sends `payload` and waits for `expected`; false when something else or nothing arrived.
  bool RoundTrip(const QByteArray& payload, const QByteArray& expected) {
    client.Send(payload);
    return client.Next() == expected;
  }

  BridgeProcess bridge;
  BridgeClient client;
};

Session& Bridge() {
  vistreltest::EnsureCoreApplication();
  setenv("LUMORA_BIN_DIR", VISTREL_BIN_DIR, 0);
  static Session session;
  return session;
}

const QByteArray kProbe = Request("openClassroom", "{}");

// 1000 messages per iteration, range(0) of them per write; the probe's answer after the last
// one shows that all were handled.
void BM_ConfigMessages(benchmark::State& state) {
  Session& session = Bridge();
  const int perWrite = static_cast<int>(state.range(0));
  constexpr int kMessages = 1000;
  QByteArray write;
  for (int i = 0; i < perWrite; ++i)
    write += Request("config", R"({"langue":1,"isRecordDesktop":true,"defaultSaveFilesPath":"/home/ana/files"})");
  for (auto _ : state) {
    for (int sent = 0; sent + perWrite <= kMessages; sent += perWrite)
      session.client.Send(write);
    if (!session.RoundTrip(kProbe, Response(-1)))
      state.SkipWithError("no answer to the probe");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ConfigMessages)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Request to the SDK's result code, handed over from the SDK's thread.
void BM_OpenClassroomToResponse(benchmark::State& state) {
  Session& session = Bridge();
  const QByteArray open =
      Request("openClassroom", R"({"account":"ana","schoolId":"1","courseId":"2","lessonId":"3"})");
  for (auto _ : state)
    if (!session.RoundTrip(open, Response(0)))
      state.SkipWithError("no response to openClassroom");
}
BENCHMARK(BM_OpenClassroomToResponse)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same road without the SDK: the bridge's own answer -1.
void BM_ArgumentsMissingToResponse(benchmark::State& state) {
  Session& session = Bridge();
  for (auto _ : state)
    if (!session.RoundTrip(kProbe, Response(-1)))
      state.SkipWithError("no answer to the probe");
}
BENCHMARK(BM_ArgumentsMissingToResponse)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
