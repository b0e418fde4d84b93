// The member side of the classroom window under load: 2,000 members joining in one burst,
// then flag changes at 200 a second, and the member search with 2,000 members in the room,
// with the member tab on show and its list filled.
// The window and its handlers are real (offscreen); the engine is the test fake, so the
// figures are the window's own. Figures: the longest single message and the mean.
#include "CButtonUI.h"
#include "CData.h"
#include "CEditUI.h"
#include "CPaintManagerUI.h"
#include "CTabLayoutUI.h"
#include "CUserListCtrl.h"
#include "ClassStudentDlg.h"
#include "FakeEngine.h"
#include "MemberRecord.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMembers = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

MemberRecord Student(int n) {
  MemberRecord member;
  member.key = "k" + std::to_string(100000 + n);
  member.userId = std::to_string(100000 + n);
  member.name = "学生" + std::to_string(n) + "-2人";
  member.role = "0";
  return member;
}

struct Room {
  testsupport::TempDataDir home;
  std::unique_ptr<ClassStudentDlg> window;

  Room() {
    std::filesystem::create_directories(home.DataHome() / "LumoraStu");
    setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
    const char* bin = std::getenv("LUMORA_BIN_DIR");
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(bin ? bin : "build/bin") + "/DlgRes/"));
    CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|x|e");
    window = std::make_unique<ClassStudentDlg>();
    window->Commands().speakerVolume = [](int value) { return value; };
    window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800);
    window->ShowWindow(true);
    uitest::PumpPending();
  }
  ~Room() {
    window->DestroyWindow();
    CData::Instance().Logout();
  }

  // Dispatches one event and returns its time on the window's thread.
  Clock::duration Event(WPARAM event, MsgPayload& payload) {
    auto start = Clock::now();
    window->Dispatch(WM_CLASS_COMMAND, event, reinterpret_cast<LPARAM>(&payload));
    return Clock::now() - start;
  }
};

void BM_MemberBurstThenFlags(benchmark::State& state) {
  for (auto _ : state) {
    Room room;
    // The member tab on show: every row is laid out and painted as members come and change.
    room.window->Controls().chatTab->SelectItem(2);
    uitest::PumpPending();
    Clock::duration longest{}, total{};
    std::vector<MemberRecord> members;
    for (int n = 0; n < kMembers; ++n)
      members.push_back(Student(n));
    for (MemberRecord& member : members) {
      MsgPayload joined;
      joined.p = &member;
      auto took = room.Event(6, joined);
      longest = std::max(longest, took);
      total += took;
    }
    uitest::PumpPending();
    state.counters["rows"] = room.window->Controls().userList->GetCount();
    state.counters["join_longest_ms"] = Ms(longest);
    state.counters["join_mean_ms"] = Ms(total) / kMembers;

    // 200 flag changes a second for five seconds: each handled, then the queue drained
    // (paints included) before the next slot.
    longest = {};
    total = {};
    Clock::duration longestPump{};
    auto slot = std::chrono::milliseconds(5);
    auto next = Clock::now();
    for (int i = 0; i < 1000; ++i) {
      MemberRecord& member = members[static_cast<size_t>(i * 7 % kMembers)];
      MsgPayload flag;
      flag.p = &member;
      flag.i0 = i % 3;  // microphone, camera, hand
      flag.i1 = (i / 3) % 2;
      auto took = room.Event(10, flag);
      longest = std::max(longest, took);
      total += took;
      auto pumpStart = Clock::now();
      uitest::PumpPending();
      longestPump = std::max(longestPump, Clock::now() - pumpStart);
      next += slot;
      uitest::PumpUntil([&] { return Clock::now() >= next; }, 50);
    }
    state.counters["flag_longest_ms"] = Ms(longest);
    state.counters["flag_mean_ms"] = Ms(total) / 1000;
    state.counters["queue_longest_ms"] = Ms(longestPump);
  }
}
BENCHMARK(BM_MemberBurstThenFlags)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchWithTwoThousandMembers(benchmark::State& state) {
  Room room;
  std::vector<MemberRecord> members;
  for (int n = 0; n < kMembers; ++n)
    members.push_back(Student(n));
  MsgPayload list;
  list.p = members.data();
  list.i0 = kMembers;
  room.Event(8, list);
  CClassControls& c = room.window->Controls();
  c.chatTab->SelectItem(2);  // the member tab
  uitest::PumpPending();
  for (auto _ : state) {
    c.editSearchUser->SetText(L"学生1999");
    if (!c.btnSearchUser->Activate() || !c.btnCloseSearch->Activate())
      state.SkipWithError("the search buttons did not act");
  }
}
BENCHMARK(BM_SearchWithTwoThousandMembers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
