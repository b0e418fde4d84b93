#pragma once
// What the benchmarks that drive a real class through lumora-sim share: entering the
// simulator's class in this process, and the classroom window timing every message its
// thread handles (the longest one, those over 10 ms, and room events per second).
#include "AppPaths.h"
#include "AulixApi.h"
#include "CData.h"
#include "CPaintManagerUI.h"
#include "CSimProcess.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "WinMessages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchwindow {

using Clock = std::chrono::steady_clock;

class TimedWindow : public ClassStudentDlg {
public:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    auto start = Clock::now();
    LRESULT result = ClassStudentDlg::HandleMessage(uMsg, wParam, lParam);
    auto end = Clock::now();
    if (end - start > longest) {
      longest = end - start;
      longestMessage = uMsg;
      longestParam = wParam;
    }
    if (end - start > std::chrono::milliseconds(10))
      slow.push_back({std::chrono::duration<double, std::milli>(end - start).count(), uMsg, wParam});
    if (logOverMs >= 0 && end - start >= std::chrono::duration<double, std::milli>(logOverMs))
      std::fprintf(stderr, "message %u/%lu/%ld: %.2f ms from %.6f s\n", uMsg, static_cast<unsigned long>(wParam),
                   static_cast<long>(lParam), std::chrono::duration<double, std::milli>(end - start).count(),
                   std::chrono::duration<double>(start.time_since_epoch()).count());
    if (uMsg == WM_CLASS_COMMAND)
      ++perSecond[std::chrono::duration_cast<std::chrono::seconds>(end.time_since_epoch()).count()];
    return result;
  }

  // LUMORA_BENCH_MESSAGE_LOG=MS prints each message taking MS or more as it ends, with its
  // start on the monotonic clock: `perf record -k CLOCK_MONOTONIC` then `perf report --time`
  // shows what that one message spent its time on.
  double logOverMs = std::getenv("LUMORA_BENCH_MESSAGE_LOG") ? std::atof(std::getenv("LUMORA_BENCH_MESSAGE_LOG")) : -1;
  Clock::duration longest{};
  UINT longestMessage = 0;
  WPARAM longestParam = 0;
  std::map<long long, int> perSecond;
  struct Slow {
    double ms;
    UINT message;
    WPARAM wParam;
  };
  std::vector<Slow> slow;  // messages over 10 ms, in order
};

// Resident memory of this process.
inline double ResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// The client resolves its data folder and reads its deployment once per process, as a
// program does: every class one benchmark process plays shares a home, and its simulator
// takes the ports the first one took, so that the benchmarks run in any order.
inline testsupport::TempDataDir& ProcessHome() {
  static testsupport::TempDataDir home;
  return home;
}

inline std::unique_ptr<CSimProcess> StartSim(const std::string& scenario, const std::filesystem::path& record,
                                             double speed = 1.0) {
  static int httpPort = 0, roomPort = 0;
  auto sim = std::make_unique<CSimProcess>(scenario, record, httpPort, roomPort, speed);
  httpPort = sim->HttpPort();
  roomPort = sim->RoomPort();
  return sim;
}

// Points the client at the simulator, starts the engine and takes the student's entry.
inline void EnterSimClass(const testsupport::TempDataDir& home, const CSimProcess& sim) {
  std::string http = sim.HttpBase();
  testsupport::WriteFile(home.Root() / "deploy.ini",
                         "[Env0]\nRoom=" + sim.RoomAddresses() + "\nClassCtrl=" + http +
                             "/set/set.xml\nChat=127.0.0.1:" + std::to_string(sim.RoomPort()) +
                             "/chatserver\nMusic=" + http + "\nChatPicture=" + http + "/chat/\nVoiceUpload=" + http +
                             "/upload\nAccount=" + http + "\n");
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  const char* bin = std::getenv("LUMORA_BIN_DIR");
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(bin ? bin : "build/bin") + "/DlgRes/"));
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);
  CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e");
}

inline void LeaveSimClass() {
  CData::Instance().Logout();
  ReleaseLib();
}

}  // namespace benchwindow
