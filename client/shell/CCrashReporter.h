#pragma once
// Writes a crash report when the process receives SIGSEGV, SIGBUS, SIGFPE, SIGILL or
// SIGABRT on any thread, then ends the process with exit code 0. The report holds the
// signal, the fault address, the registers, the crashing thread's backtrace and the
// memory maps, in <dump folder>/<%Y%m%d%H%M%S>.dmp, or in
// <program folder>/<program name>.<time>.dmp when the dump folder is gone.
//
// The handlers run on an alternate signal stack, so a stack overflow is reported too.
// The constructor gives the calling thread its alternate stack; other threads get one
// from PrepareThread (without it, every crash but a stack overflow is still reported).
#include <string>

class CCrashReporter {
public:
  // Creates `dumpFolder` when missing and installs the handlers. One reporter at a time.
  explicit CCrashReporter(const std::string& dumpFolder);
  // Restores the handlers that were in place before.
  ~CCrashReporter();
  CCrashReporter(const CCrashReporter&) = delete;
  CCrashReporter& operator=(const CCrashReporter&) = delete;

  // Gives the calling thread an alternate signal stack for the rest of its life.
  static void PrepareThread();
};
