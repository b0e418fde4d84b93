#include "CTerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child of its own, since the handlers are the process's: the exit code tells which
// signal the callback saw (0 when the process ended some other way than through it).
int SignalSeenInAChild(int number) {
  pid_t child = fork();
  if (child == 0) {
    std::promise<int> seen;
    CTerminationSignals signals;
    if (!signals.Start([&seen](int received) { seen.set_value(received); }))
      _exit(100);
    raise(number);
    _exit(seen.get_future().get());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

TEST(TerminationSignalsTest, ShutdownInterruptAndHangUpEachReachTheCallback) {
  for (int number : {SIGTERM, SIGINT, SIGHUP})
    EXPECT_EQ(SignalSeenInAChild(number), number) << strsignal(number);
}

}  // namespace
