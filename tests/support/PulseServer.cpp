/*
 * Checks once per process whether a PulseAudio server answers pactl, and starts a private one with
 * a null sink if none does. The outcome sits in function statics behind a mutex, so later calls
 * return the first result, even a failure, without trying again.
 */
#include "PulseServer.h"

#include "ChildProcess.h"
#include "WaitUntil.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace testsupport {

namespace {

bool ServerAnswers() {
  try {
    return RunProcess({"/usr/bin/pactl", {"info"}, {}, {}}, std::chrono::seconds(10)).exitCode == 0;
  } catch (const std::exception&) {
    // A pactl run that throws counts as no answer, which leads to the private server being tried.
    return false;
  }
}

struct PrivateServer {
  std::filesystem::path dir;
  std::unique_ptr<ChildProcess> process;

  ~PrivateServer() {
    // Reset by hand because members are destroyed only after this body, when the folder would
    // already be gone.
    process.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

std::string StartPrivateServer(PrivateServer& server) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-pulse-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    return "mkdtemp failed";
  server.dir = pattern;
  std::string socket = (server.dir / "native").string();
  ProcessSpec spec{"/usr/bin/pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                    "--system=no", "--log-target=stderr",
                    "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                    "--load=module-null-sink sink_name=lumora_null"},
                   {{"XDG_RUNTIME_DIR", server.dir.string()}, {"HOME", server.dir.string()}},
                   {}};
  try {
    server.process = std::make_unique<ChildProcess>(spec);
  } catch (const std::exception& e) {
    return e.what();
  }
  // Must come before the polling below: the pactl that ServerAnswers runs finds the private socket
  // through this inherited variable.
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  if (!WaitUntil(ServerAnswers, std::chrono::seconds(20)))
    return "pulseaudio did not start: " + server.process->Stderr();
  return {};
}

}  // namespace

std::string EnsurePulseServer() {
  static std::mutex mutex;
  // Static, so the private server lives until the process exits and its destructor then cleans up.
  static PrivateServer server;
  static std::string failure;
  static bool checked = false;
  std::lock_guard lock(mutex);
  if (!checked) {
    checked = true;
    if (!ServerAnswers())
      failure = StartPrivateServer(server);
  }
  return failure;
}

}  // namespace testsupport
