// A program that crashes on request, for the crash reporter's tests:
//   crash_child <dump folder> <worker-segv|main-abort|worker-overflow|folder-gone|fpe>
#include "CCrashReporter.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

// Exported, so that the report's backtrace can name them.
volatile int* g_null = nullptr;

// The faults are the point: a sanitized build must let them reach the crash reporter.
extern "C" __attribute__((noinline, no_sanitize("undefined"))) void CrashWithNullWrite() { *g_null = 1; }

volatile int g_zero = 0;
volatile int g_seven = 7;

extern "C" __attribute__((noinline, no_sanitize("undefined"))) int DivideByZero() { return g_seven / g_zero; }

extern "C" __attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth < 0)
    return 0;
  return Recurse(depth + 1) + pad[0];
}

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  std::string folder = argv[1];
  std::string mode = argv[2];
  CCrashReporter reporter(folder);
  if (mode == "folder-gone")
    std::filesystem::remove_all(folder);
  if (mode == "worker-segv" || mode == "folder-gone") {
    std::thread([] { CrashWithNullWrite(); }).join();
  } else if (mode == "worker-overflow") {
    std::thread([] {
      CCrashReporter::PrepareThread();
      Recurse(0);
    }).join();
  } else if (mode == "main-abort") {
    std::abort();
  } else if (mode == "fpe") {
    return DivideByZero();
  }
  return 3;
}
