/*
 * Turns a fatal signal into a text report on disk and then ends the process. The constructor does
 * the work that needs the heap: it stores the paths and the UTC offset in g_state, loads the
 * unwinder and gives the calling thread a signal stack, and only then installs OnCrash. On a
 * signal, OnCrash claims g_dumpingThread, builds the file name from g_state and has WriteReport
 * write the sections through CDumpWriter, using stack buffers. The destructor puts the earlier
 * handlers back.
 */
#include "CCrashReporter.h"

#include "AppPaths.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr std::size_t kPathSize = 4096;
// Has to hold all frames of the handler, among them a 4096-byte path and a 4096-byte read buffer.
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared at set-up: it may not allocate, lock or call
// anything that is not async-signal-safe.
struct CrashState {
  char dumpFolder[kPathSize] = {};
  char programPrefix[kPathSize] = {};  // <program folder>/<program name>.
  long utcOffset = 0;                  // seconds east of UTC at set-up
  // Entry i belongs to kSignals[i].
  struct sigaction previous[kSignalCount] = {};
};

CrashState g_state;
std::atomic<bool> g_installed{false};
// 0 means that no dump is running; thread IDs are positive.
std::atomic<pid_t> g_dumpingThread{0};

// A small writer over a file descriptor with its own number formatting.
class CDumpWriter {
public:
  explicit CDumpWriter(int fd) : m_fd(fd) {}

  void Text(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
      // write may take only part of the text, so the loop continues from there. An error ends the
      // output silently, as a handler has nowhere to report it.
      ssize_t put = write(m_fd, text, length);
      if (put <= 0)
        return;
      text += put;
      length -= static_cast<std::size_t>(put);
    }
  }

  void Decimal(long value) {
    char digits[24];
    int pos = sizeof(digits) - 1;
    digits[pos] = '\0';
    // Negated as unsigned, because the smallest long has no positive counterpart.
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[--pos] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
      digits[--pos] = '-';
    Text(digits + pos);
  }

  void Hex(unsigned long value) {
    char digits[19] = "0x0000000000000000";
    // Fills positions 17 down to 2, lowest digit last, and so prints a fixed 16 digits.
    for (int i = 17; i >= 2; --i, value >>= 4)
      digits[i] = "0123456789abcdef"[value & 0xF];
    Text(digits);
  }

  void Field(const char* name, unsigned long value) {
    Text(name);
    Text(": ");
    Hex(value);
    Text("\n");
  }

  int Fd() const { return m_fd; }

private:
  int m_fd;
};

// Appends to a string that must already be terminated, and cuts the text so that the terminator
// still fits into `size` bytes.
void Append(char* buffer, std::size_t size, const char* text) {
  std::size_t used = std::strlen(buffer);
  std::size_t room = size - used - 1;
  std::size_t length = std::strlen(text);
  std::memcpy(buffer + used, text, length < room ? length : room);
  buffer[used + (length < room ? length : room)] = '\0';
}

void AppendTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// %Y%m%d%H%M%S of the local time, from the offset taken at set-up (localtime_r is not
// async-signal-safe).
void LocalTimeStamp(char out[15]) {
  long seconds = static_cast<long>(time(nullptr)) + g_state.utcOffset;
  long days = seconds / 86400;
  long rest = seconds % 86400;
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  long z = days + 719468;
  // Splits the days into eras of 400 years, 146097 days each, with years starting on 1 March so
  // that a leap day comes last. Day 0 gives z = 719468, era 4, doe 135080, yoe 369, doy 306 and mp
  // 10, which is 1 January.
  long era = z / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year: 369
  // + 1600 + 1 = 1970.
  long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  out[0] = static_cast<char>('0' + year / 1000 % 10);
  out[1] = static_cast<char>('0' + year / 100 % 10);
  AppendTwoDigits(out + 2, static_cast<int>(year % 100));
  AppendTwoDigits(out + 4, month);
  AppendTwoDigits(out + 6, day);
  AppendTwoDigits(out + 8, static_cast<int>(rest / 3600));
  AppendTwoDigits(out + 10, static_cast<int>(rest / 60 % 60));
  AppendTwoDigits(out + 12, static_cast<int>(rest % 60));
  out[14] = '\0';
}

void BuildDumpPath(char* path) {
  char stamp[15];
  LocalTimeStamp(stamp);
  path[0] = '\0';
  struct stat info;
  // Checked at crash time, since the folder may have vanished after set-up. The prefix already
  // ends with ".", so it needs no separator.
  if (stat(g_state.dumpFolder, &info) == 0 && S_ISDIR(info.st_mode)) {
    Append(path, kPathSize, g_state.dumpFolder);
    Append(path, kPathSize, "/");
  } else {
    Append(path, kPathSize, g_state.programPrefix);
  }
  Append(path, kPathSize, stamp);
  Append(path, kPathSize, ".dmp");
}

void WriteRegisters(CDumpWriter& out, const ucontext_t* context) {
  if (!context)
    return;
  // These are the registers at the moment of the signal, not those of the handler.
  const greg_t* regs = context->uc_mcontext.gregs;
  struct Register {
    const char* name;
    int index;
  };
  static constexpr Register kRegisters[] = {
      {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
      {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
      {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
      {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO}};
  out.Text("registers:\n");
  for (const Register& reg : kRegisters)
    out.Field(reg.name, static_cast<unsigned long>(regs[reg.index]));
}

void WriteMaps(CDumpWriter& out) {
  out.Text("memory maps:\n");
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0)
    return;
  char buffer[4096];
  ssize_t got;
  // Copied in pieces, because the map list can be longer than the buffer and the handler may not
  // allocate.
  while ((got = read(maps, buffer, sizeof(buffer))) > 0)
    if (write(out.Fd(), buffer, static_cast<std::size_t>(got)) != got)
      break;
  close(maps);
}

void WriteReport(int fd, int signal, const siginfo_t* info, const ucontext_t* context) {
  CDumpWriter out(fd);
  out.Text("Lumora crash report\nsignal: ");
  out.Decimal(signal);
  out.Text(" (");
  // The abbreviation lacks the "SIG" prefix: a segmentation fault prints as "11 (SEGV)".
  out.Text(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
  out.Text(")\ncode: ");
  out.Decimal(info ? info->si_code : 0);
  out.Text("\n");
  out.Field("fault address", info ? reinterpret_cast<unsigned long>(info->si_addr) : 0);
  out.Text("thread: ");
  out.Decimal(gettid());
  out.Text("\n");
  WriteRegisters(out, context);
  out.Text("backtrace:\n");
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
  backtrace_symbols_fd(frames, count, fd);
  // The mappings allow the raw addresses above to be matched to the loaded modules.
  WriteMaps(out);
}

void OnCrash(int signal, siginfo_t* info, void* context) {
  pid_t self = gettid();
  pid_t none = 0;
  // On failure the exchange stores the owner's ID in `none`, which is how a nested crash is told
  // from one on another thread.
  if (!g_dumpingThread.compare_exchange_strong(none, self)) {
    // A crash inside our own handler ends at once; another thread's crash waits for
    // the dump in progress, which ends the process.
    if (none == self)
      _exit(0);
    for (;;)
      pause();
  }
  char path[kPathSize];
  BuildDumpPath(path);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteReport(fd, signal, info, static_cast<const ucontext_t*>(context));
    fsync(fd);
    close(fd);
  }
  // Skips exit handlers and static destructors, which could trip over the damaged state. This is
  // reached even if the report file could not be opened.
  _exit(0);
}

struct AltStack {
  AltStack() : memory(new char[kAltStackSize]) {
    stack_t stack{};
    stack.ss_sp = memory.get();
    stack.ss_size = kAltStackSize;
    installed = sigaltstack(&stack, nullptr) == 0;
  }
  ~AltStack() {
    if (!installed)
      return;
    // The stack is switched off before `memory` is freed, since members are destroyed after this
    // body.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
  std::unique_ptr<char[]> memory;
  bool installed = false;
};

}  // namespace

CCrashReporter::CCrashReporter(const std::string& dumpFolder) {
  std::error_code error;
  std::filesystem::create_directories(dumpFolder, error);
  // Append continues at the existing terminator, so text from an earlier reporter has to be
  // cleared first.
  g_state.dumpFolder[0] = '\0';
  Append(g_state.dumpFolder, kPathSize, dumpFolder.c_str());
  g_state.programPrefix[0] = '\0';
  Append(g_state.programPrefix, kPathSize, (GetProgramFolder() + "/" + GetProgramName() + ".").c_str());
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  g_state.utcOffset = local.tm_gmtoff;

  // The first backtrace loads the unwinder, which must not happen inside a handler.
  void* frames[1];
  backtrace(frames, 1);
  PrepareThread();

  struct sigaction action {};
  action.sa_sigaction = OnCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // With an empty mask the other handled signals can still interrupt the handler; OnCrash
  // recognises that case by the thread ID.
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kSignals[i], &action, &g_state.previous[i]);
  g_installed = true;
}

CCrashReporter::~CCrashReporter() {
  if (!g_installed.exchange(false))
    return;
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kSignals[i], &g_state.previous[i], nullptr);
}

// The thread's first call builds the stack, later calls do nothing, and the thread's end releases
// it.
void CCrashReporter::PrepareThread() { thread_local AltStack stack; }
