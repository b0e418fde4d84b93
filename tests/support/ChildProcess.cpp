/*
 * Starts a program with its output sent into two pipes, collects both on a reader thread and polls
 * for text or for the exit. Draining the pipes all the time keeps a talkative child from blocking
 * on a full one. The mutex guards only the two output strings; the exit code is touched by the
 * calling thread without a lock, so one thread should wait for and signal a given child.
 * RunProcess puts the steps together: start, wait, kill at the deadline, collect.
 */
#include "ChildProcess.h"

#include "WaitUntil.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    auto eq = text.find('=');
    // Splits at the first '=', so "A=b=c" is stored as name "A" with value "b=c". The map keeps
    // one entry for each name, which lets `extra` replace inherited values.
    if (eq != std::string::npos)
      merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : extra)
    merged[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : merged)
    out.push_back(name + "=" + value);
  return out;
}

// The pointers refer to the strings' own buffers, so `strings` must stay alive and unchanged while
// they are in use. The closing null marks the end of the list for posix_spawn.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const ProcessSpec& spec) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends themselves out of the started program; the dup2 copies on
  // standard output and error lack the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!spec.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, spec.workDir.c_str());

  std::vector<std::string> argStrings{spec.program};
  argStrings.insert(argStrings.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> envStrings = MergedEnvironment(spec.env);
  auto argv = CStrings(argStrings);
  auto envp = CStrings(envStrings);

  int rc = posix_spawn(&m_pid, spec.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or the reader would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    throw std::runtime_error("cannot start " + spec.program + ": " + std::strerror(rc));
  }
  // From here the reader thread owns both read ends and closes them.
  m_reader = std::thread([this, out = outPipe[0], err = errPipe[0]] { ReadOutput(out, err); });
}

ChildProcess::~ChildProcess() {
  if (!m_exitCode) {
    Signal(SIGKILL);
    WaitExit(std::chrono::seconds(10));
  }
  // Destroying a thread that is still joinable would end the whole test program.
  if (m_reader.joinable())
    m_reader.join();
}

void ChildProcess::ReadOutput(int outFd, int errFd) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR)
      break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also leads to a read, so data still in the pipe is taken before read returns 0.
      // poll ignores entries whose descriptor is -1.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      std::lock_guard lock(m_mutex);
      (i == 0 ? m_stdout : m_stderr).append(buffer, static_cast<size_t>(n));
    }
  }
}

bool ChildProcess::WaitForOutput(const std::string& needle, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // Searches everything received so far, so text that came before the call counts, as does
        // text split over two reads.
        std::lock_guard lock(m_mutex);
        return m_stdout.find(needle) != std::string::npos || m_stderr.find(needle) != std::string::npos;
      },
      timeout);
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil(
      [&] {
        // A child can be reaped only once, so the stored code answers later calls.
        if (m_exitCode)
          return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
          return false;
        // A child killed by SIGKILL (9) reports 137.
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  // Joining waits for the end of both pipes, so the output is complete when an exit code is
  // returned.
  if (m_exitCode && m_reader.joinable())
    m_reader.join();
  return m_exitCode;
}

void ChildProcess::Signal(int signalNumber) {
  // After reaping, the system may give the pid to another process, so nothing is sent any more.
  if (!m_exitCode && m_pid > 0)
    kill(m_pid, signalNumber);
}

std::string ChildProcess::Stdout() {
  std::lock_guard lock(m_mutex);
  return m_stdout;
}

std::string ChildProcess::Stderr() {
  std::lock_guard lock(m_mutex);
  return m_stderr;
}

ProcessResult RunProcess(const ProcessSpec& spec, std::chrono::milliseconds timeout) {
  ChildProcess child(spec);
  ProcessResult result;
  auto code = child.WaitExit(timeout);
  if (!code) {
    result.timedOut = true;
    child.Signal(SIGKILL);
    code = child.WaitExit(std::chrono::seconds(10));
  }
  // After a time-out this is normally 137 from the kill; -1 means that no exit was seen within the
  // further 10 seconds.
  result.exitCode = code.value_or(-1);
  result.out = child.Stdout();
  result.err = child.Stderr();
  return result;
}

std::filesystem::path BinDir() {
  const char* dir = std::getenv("LUMORA_BIN_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace testsupport
