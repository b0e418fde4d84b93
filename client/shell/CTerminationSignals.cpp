/*
 * Turns termination signals into one ordinary callback on a thread. The handler writes the signal
 * number as a byte into a pipe, and the watcher, blocked on the other end, reads it and calls
 * back. The handler reaches the pipe through a process-wide descriptor, so one started object at a
 * time is served.
 */
#include "CTerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> g_writeEnd{-1};
std::atomic<int> g_received{0};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned char kStop = 0;

void OnSignal(int number) {
  // Only async-signal-safe calls here: a counter, _exit and write.
  if (g_received.fetch_add(1) > 0)
    _exit(128 + number);
  int fd = g_writeEnd.load();
  unsigned char byte = static_cast<unsigned char>(number);
  if (fd >= 0) {
    // The handler may interrupt code that is about to read errno, so write must not change it.
    int saved = errno;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    errno = saved;
  }
}

}  // namespace

bool CTerminationSignals::Start(std::function<void(int)> onFirst) {
  if (m_watcher.joinable() || pipe2(m_pipe, O_CLOEXEC) != 0)
    return false;
  m_onFirst = std::move(onFirst);
  // The pipe and the watcher are ready before a handler is installed, so an early signal is not
  // lost.
  g_writeEnd = m_pipe[1];
  m_watcher = std::thread([this] { Watch(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  bool installed = true;
  // sigaction stands before "&& installed", so each signal is still tried after one has failed.
  for (int number : kSignals)
    installed = sigaction(number, &action, nullptr) == 0 && installed;
  return installed;
}

void CTerminationSignals::Watch() {
  unsigned char byte = kStop;
  while (read(m_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // If the read fails or finds the pipe closed, the byte is still kStop and no callback runs.
  if (byte != kStop && m_onFirst)
    m_onFirst(byte);
}

CTerminationSignals::~CTerminationSignals() {
  if (!m_watcher.joinable())
    return;
  // The default actions return before the pipe closes, so no new signal writes to a closed
  // descriptor.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (int number : kSignals)
    sigaction(number, &fallback, nullptr);
  g_writeEnd = -1;
  // Wakes the watcher when no signal came; after one, the watcher has already returned.
  unsigned char stop = kStop;
  [[maybe_unused]] ssize_t written = write(m_pipe[1], &stop, 1);
  m_watcher.join();
  close(m_pipe[0]);
  close(m_pipe[1]);
}
