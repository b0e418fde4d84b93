#pragma once
// Runs a program as a real child process for end-to-end tests: arguments, extra
// environment, captured standard output and error, waiting with a deadline.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace testsupport {

struct ProcessSpec {
  std::string program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to (or replacing in) the test's own
  std::filesystem::path workDir;           // empty: the test's working folder
};

class ChildProcess {
public:
  // Starts the program; throws std::runtime_error when it cannot be spawned.
  explicit ChildProcess(const ProcessSpec& spec);
  // Kills a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  // True once `needle` has appeared on standard output or standard error.
  bool WaitForOutput(const std::string& needle, std::chrono::milliseconds timeout);
  // The exit code (128 + signal number when killed by a signal), or nothing on time-out.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  void Signal(int signalNumber);
  std::string Stdout();
  std::string Stderr();

private:
  void ReadOutput(int outFd, int errFd);

  pid_t m_pid = -1;
  std::optional<int> m_exitCode;
  std::thread m_reader;
  std::mutex m_mutex;
  std::string m_stdout;
  std::string m_stderr;
};

struct ProcessResult {
  int exitCode = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs to completion; a child still running at the deadline is killed and reported.
ProcessResult RunProcess(const ProcessSpec& spec, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The folder of the built program (build/bin), from LUMORA_BIN_DIR set by CTest.
std::filesystem::path BinDir();

}  // namespace testsupport
