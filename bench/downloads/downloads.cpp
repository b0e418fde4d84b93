// 500 files of 20 KB from a loopback server: DownFile against `curl --parallel
// --parallel-max 50` fetching the same URLs in the same run. Reports the wall-time ratio
// (goal <= 1.2), the client's worst round beside its median (goal <= 1.5x) and the client's
// peak memory over its idle memory (goal <= 64 MiB).
//
//   bench_downloads [rounds]
//
// The server and each client run are separate processes, so the memory figure holds the
// client alone.
#include "CDownloadThread.h"
#include "CMessageQueue.h"
#include "DownFile.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The same executable plays three parts, chosen by its first argument: the server, one client run,
// or by default the driver that starts both as child processes and compares the figures. Children
// report on their standard output, which Spawn ties to a pipe: the server prints its port, the
// client one line of four numbers. The driver needs the port before it can start a client, and in
// each round it runs DownFile and curl one after the other.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 500;
constexpr size_t kFileSize = 20 * 1024;

std::string Url(int port, int index) {
  return "http://127.0.0.1:" + std::to_string(port) + "/files/" + std::to_string(index) + ".bin";
}

// Returns the number behind the given prefix in this process's status file, or -1 when no line
// starts with it. The key includes the colon; atol skips the blanks and stops at the unit, so
// "VmRSS:   5120 kB" gives 5120.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0)
      return std::atol(line.c_str() + std::strlen(key));
  }
  return -1;
}

int Serve() {
  httplib::Server server;
  // Enough workers for every kept-alive connection of either client.
  server.new_task_queue = [] { return new httplib::ThreadPool(128); };
  // Above kFiles, so even one connection carrying all 500 requests is not closed for its count.
  server.set_keep_alive_max_count(1000);
  const std::string body(kFileSize, 'x');
  server.Get(R"(/files/(\d+)\.bin)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  int listener = -1;
  server.set_socket_options([&listener](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener = sock;
  });
  int port = server.bind_to_any_port("127.0.0.1");
  // Both clients open dozens of connections at once; the library's backlog of 5 would
  // have the kernel drop handshakes and turn the comparison into one of retransmission
  // timers. A second listen() only widens the queue.
  listen(listener, 512);
  std::printf("%d\n", port);
  // Standard output is a pipe here and so fully buffered; without the flush the driver would wait
  // for the port while the next call blocks.
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}

// One DownFile run in this process: prints "<ms> <idle KiB> <peak KiB> <failures>".
int RunClient(int port, const std::string& folder) {
  // Comes before the idle reading, so whatever memory this sets up counts as idle, not as growth.
  CDownloadThread::Instance();
  CMessageQueue window;
  std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS starts from here
  long idle = StatusKb("VmRSS:");
  auto start = Clock::now();
  for (int i = 0; i < kFiles; ++i)
    DownFile(Url(port, i), window.Handle(), 1132, 0, folder + "/" + std::to_string(i) + ".bin");
  int failures = 0;
  for (int done = 0; done < kFiles; ++done) {
    // The order of arrival does not matter, only the count. Two minutes without a message end the
    // run with nothing printed, which the driver takes as a failed client.
    auto message = window.Pop(std::chrono::seconds(120));
    if (!message)
      return 1;
    failures += reinterpret_cast<const MsgPayload*>(message->lParam)->s0.empty() ? 1 : 0;
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%.1f %ld %ld %d\n", ms, idle, StatusKb("VmHWM:"), failures);
  return 0;
}

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // The pointers borrow from args, which must stay alive until the spawn call returns; the list
  // has to end in a null.
  std::vector<char*> argv;
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Child child;
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copy; if this one stayed open, reading would never reach the end of
  // the output.
  close(pipeFds[1]);
  child.out = fdopen(pipeFds[0], "r");
  return child;
}

// Reads until the child's output closes and only then waits for its exit: waiting first could hang
// on a child blocked by a full pipe. This also closes the stream, so a Child can be read only
// once.
std::string ReadAll(Child& child) {
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, child.out))
    text += buffer;
  std::fclose(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return text;
}

double CurlRun(int port, const std::string& folder, const std::string& configPath) {
  std::ofstream config(configPath);
  for (int i = 0; i < kFiles; ++i)
    config << "url = \"" << Url(port, i) << "\"\noutput = \"" << folder << "/" << i << ".bin\"\n";
  // Flushes the list before curl reads it, and keeps the writing out of the timed part.
  config.close();
  auto start = Clock::now();
  Child curl = Spawn({"curl", "--silent", "--show-error", "--no-progress-meter", "--parallel", "--parallel-max", "50", "-K", configPath});
  ReadAll(curl);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts a copy, so the caller's order stays. An even count gives the upper middle value: {1, 2, 3,
// 4} gives 3. Needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--serve")
    return Serve();
  if (argc >= 4 && std::string(argv[1]) == "--client")
    return RunClient(std::atoi(argv[2]), argv[3]);

  // Text that is no number becomes 0 and is raised to 1, so the medians have a value.
  int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string self = fs::read_symlink("/proc/self/exe").string();
  Child server = Spawn({self, "--serve"});
  int port = 0;
  if (std::fscanf(server.out, "%d", &port) != 1 || port <= 0) {
    std::fprintf(stderr, "server did not start\n");
    return 1;
  }
  fs::path folder = fs::temp_directory_path() / ("lumora-bench-" + std::to_string(getpid()));

  std::vector<double> clientMs, curlMs, peakMiB;
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(folder);
    fs::create_directories(folder / "client");
    fs::create_directories(folder / "curl");
    Child client = Spawn({self, "--client", std::to_string(port), (folder / "client").string()});
    double ms = 0;
    long idle = 0, peak = 0;
    int failed = 0;
    if (std::sscanf(ReadAll(client).c_str(), "%lf %ld %ld %d", &ms, &idle, &peak, &failed) != 4) {
      std::fprintf(stderr, "client run failed\n");
      return 1;
    }
    clientMs.push_back(ms);
    // From KiB to MiB: idle 10240 and peak 30720 give 20.0.
    peakMiB.push_back((peak - idle) / 1024.0);
    failures += failed;
    curlMs.push_back(CurlRun(port, (folder / "curl").string(), (folder / "curl.cfg").string()));
    std::printf("round %d: DownFile %.1f ms, curl %.1f ms, peak over idle %.1f MiB, failures %d\n", round + 1, ms,
                curlMs.back(), peakMiB.back(), failed);
  }
  // The server keeps listening until signalled, so this must precede ReadAll, which waits for its
  // output to close.
  kill(server.pid, SIGTERM);
  ReadAll(server);
  fs::remove_all(folder);

  double ratio = Median(clientMs) / Median(curlMs);
  double worst = *std::max_element(clientMs.begin(), clientMs.end());
  double curlWorst = *std::max_element(curlMs.begin(), curlMs.end());
  double peak = *std::max_element(peakMiB.begin(), peakMiB.end());
  std::printf("median DownFile %.1f ms, median curl %.1f ms, ratio %.2f (goal <= 1.20) %s\n", Median(clientMs),
              Median(curlMs), ratio, ratio <= 1.2 ? "met" : "MISSED");
  std::printf("worst DownFile %.1f ms, %.2fx its median (goal <= 1.50) %s; worst curl %.1f ms\n", worst,
              worst / Median(clientMs), worst <= 1.5 * Median(clientMs) ? "met" : "MISSED", curlWorst);
  std::printf("peak memory over idle %.1f MiB (goal <= 64) %s, failed downloads %d\n", peak,
              peak <= 64 ? "met" : "MISSED", failures);
  return 0;
}
