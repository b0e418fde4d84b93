// libFuzzer target: any scenario file, loaded and every step played into a room without
// students, as fast as the steps allow.
#include "CActionRecorder.h"
#include "CRoomServer.h"
#include "CRoomState.h"
#include "CScenario.h"
#include "CScenarioPlayer.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::string path = "/tmp/lumora-scenario-fuzz-" + std::to_string(getpid()) + ".json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  }
  CScenario scenario;
  std::string error;
  if (!scenario.Load(path, error))
    return 0;
  scenario.ClassId();
  CRoomState state;
  CActionRecorder recorder;
  CRoomServer room(state, recorder, {});
  CScenarioPlayer player(scenario, room, state, "http://127.0.0.1:9", 1e6);
  player.Stop();  // a stopped timeline ends its pauses at once
  for (const auto& step : scenario.Steps())
    player.Play(step.step);
  state.Snapshot(CRoomServer::kClientMaxLine);
  return 0;
}
