// lumora-sim: the classroom service simulator. Serves the room and the web side on
// 127.0.0.1, plays a scenario, records what students send, ends on SIGTERM or SIGINT.
#include "CActionRecorder.h"
#include "CRoomServer.h"
#include "CRoomState.h"
#include "CScenario.h"
#include "CScenarioPlayer.h"
#include "CSimHttpServer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <pthread.h>
#include <sys/resource.h>

namespace {

// ParseOptions fills this over the defaults. An empty uploadDir makes UploadDir pick a temporary
// folder; an empty scenario is refused.
struct Options {
  std::string scenario;
  int httpPort = 0;
  int roomPort = 0;
  std::string record;
  std::string uploadDir;
  double speed = 1.0;
};

const char* kUsage =
    "usage: lumora-sim --scenario FILE [--http-port N] [--room-port N] [--record FILE] [--upload-dir DIR] [--speed X]\n"
    "  ports 0 (the default) take any free port; the ports in use are printed on start.\n"
    "  --speed plays the scenario X times faster (default 1).\n";

// std::stoi stops at the first character that is no digit, so the length check turns down "80x";
// for "abc" or a number too big for int it throws, and the catch makes that false too. On failure
// port may already hold the bad value.
bool ParsePort(const std::string& text, int& port) {
  try {
    size_t used = 0;
    port = std::stoi(text, &used);
    return used == text.size() && port >= 0 && port <= 65535;
  } catch (const std::exception&) {
    return false;
  }
}

// Arguments are read in pairs, a name and then its value. A name without a value or an unknown
// name fails, and a repeated option keeps its last value.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int k = 1; k < argc; ++k) {
    std::string name = argv[k];
    if (k + 1 >= argc)
      return false;
    std::string value = argv[++k];
    if (name == "--scenario")
      options.scenario = value;
    else if (name == "--record")
      options.record = value;
    else if (name == "--upload-dir")
      options.uploadDir = value;
    else if (name == "--speed")
      options.speed = std::strtod(value.c_str(), nullptr);
    else if (name == "--http-port" ? !ParsePort(value, options.httpPort)
             : name == "--room-port" ? !ParsePort(value, options.roomPort)
                                     : true)
      return false;
  }
  // strtod gives 0 for text without a number, so "--speed fast" fails here just as 0 or a negative
  // speed does.
  return !options.scenario.empty() && options.speed > 0;
}

std::filesystem::path UploadDir(const Options& options) {
  if (!options.uploadDir.empty()) {
    std::filesystem::create_directories(options.uploadDir);
    return options.uploadDir;
  }
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and holds
  // the new folder's name afterwards. If it fails, the temp folder itself is used.
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-sim-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  // Every thread inherits the blocked set; only the main thread takes the signals.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // Must come before any thread starts. sigwait below also needs the signals blocked, or their
  // default action would end the process before the Stop calls run.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Thousands of students may hold connections at once: take every descriptor allowed.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  CScenario scenario;
  std::string error;
  if (!scenario.Load(options.scenario, error)) {
    std::cerr << "lumora-sim: " << error << "\n";
    return 1;
  }
  CActionRecorder recorder;
  if (!recorder.Open(options.record)) {
    std::cerr << "lumora-sim: cannot write " << options.record << "\n";
    return 1;
  }
  CRoomState state;
  const auto& login = scenario.Login();
  CRoomServer room(state, recorder,
                   {scenario.ClassId(), login.value("refuse", -1), login.value("reason", std::string("登录被拒绝"))});
  CSimHttpServer http(scenario, recorder, UploadDir(options));
  http.SetRoomCheck([&room](const std::string& userId) { return room.HasStudent(userId); });
  // Both ports must be open before http.Base() goes to the player and before the ports are
  // printed.
  if (!room.Listen(options.roomPort, error) || !http.Listen(options.httpPort, error)) {
    std::cerr << "lumora-sim: " << error << "\n";
    return 1;
  }
  http.Start();
  CScenarioPlayer player(scenario, room, state, http.Base(), options.speed);
  player.OnSlowDocServer([&http](std::chrono::milliseconds delay) { http.SlowSpeedTest(delay); });
  for (const auto& step : scenario.Before())
    player.Play(step.step);
  room.Start([&player] { player.Begin(); });
  // CSimProcess waits for "room addresses:" and then reads both ports from this earlier line, so
  // keep the wording and the order. std::endl flushes, as a pipe would otherwise hold the text
  // back.
  std::cout << "lumora-sim ready http=" << http.Port() << " room=" << room.Port() << std::endl;
  std::cout << "room addresses: 127.0.0.1:" << room.Port() << "/proxy|127.0.0.1:" << room.Port()
            << "/media|127.0.0.1:" << http.Port() << "/docsvr" << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  // The player stops first because it plays its steps into the room.
  player.Stop();
  room.Stop();
  http.Stop();
  std::cout << "lumora-sim stopped" << std::endl;
  return 0;
}
