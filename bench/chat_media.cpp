// The chat column and the media of the classroom: appending to a full chat list with its
// layout, a full repaint of the column, memory under a minute-long flood, the bullet chat's
// cost per second at 60 frames, and class music from the call to its playing state (the
// teacher's video has a benchmark of its own, teacher_video).
#include "CDesktopOverlay.h"
#include "CMediaLib.h"
#include "CPaintManagerUI.h"
#include "CPopupLiteralDlg.h"
#include "CRenderContext.h"
#include "CSimProcess.h"
#include "CVerticalLayoutUI.h"
#include "ChatListCtrl.h"
#include "MediaFiles.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "WaitUntil.h"
#include "WinMessages.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>


#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <memory>

namespace {

constexpr long kColumnWidth = 300;
constexpr long kColumnHeight = 700;

long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

MemberRecord Sender(int n) {
  MemberRecord m;
  m.key = "s" + std::to_string(n);
  m.name = "同学" + std::to_string(n % 50);
  m.role = n % 7 == 0 ? "1" : "0";
  m.level = n % 4;
  m.device = n % 6;
  return m;
}

std::wstring Message(int n) {
  return L"第" + std::to_wstring(n) + L"条消息：分母相同的分数相加，分子相加，分母不变 <i face/" +
         std::to_wstring(n % 32 + 1) + L".png>";
}

struct SChatColumn {
  SChatColumn() {
    CPaintManagerUI::EnsureApplication();
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR") ? std::getenv("LUMORA_BIN_DIR") : "build/bin") + "/DlgRes/"));
    auto* root = new CVerticalLayoutUI;
    list = new ChatListCtrl;
    list->SetBkColor(0xFF1F2D3D);
    root->Add(list);
    pm.AttachDialog(root);
    pm.SetClientSize(SIZE{kColumnWidth, kColumnHeight});
    pm.UpdateLayout();
  }
  void Fill(int count) {
    for (int i = 0; i < count; ++i)
      list->AddChatEntry(Sender(next), Message(next), L"19:00:00"), ++next;
    pm.UpdateLayout();
  }
  CPaintManagerUI pm;
  ChatListCtrl* list;
  int next = 0;
};

void BM_ChatAppendAtCap(benchmark::State& state) {
  SChatColumn column;
  column.Fill(ChatListCtrl::kMaxEntries + 1);
  for (auto _ : state) {
    column.list->AddChatEntry(Sender(column.next), Message(column.next), L"19:00:00");
    ++column.next;
    column.pm.UpdateLayout();
  }
  state.counters["entries"] = column.list->GetCount();
}
BENCHMARK(BM_ChatAppendAtCap)->Unit(benchmark::kMicrosecond);

void BM_ChatColumnRepaint(benchmark::State& state) {
  SChatColumn column;
  column.Fill(ChatListCtrl::kMaxEntries + 1);
  column.list->EndDown();
  QImage target(kColumnWidth, kColumnHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&target);
    CRenderContext rc(painter, &column.pm);
    column.pm.Paint(rc, RECT{0, 0, kColumnWidth, kColumnHeight});
  }
}
BENCHMARK(BM_ChatColumnRepaint)->Unit(benchmark::kMillisecond);

// 500 messages a second for a minute: the memory after the first 5000 stays where it is.
void BM_ChatFloodMinute(benchmark::State& state) {
  for (auto _ : state) {
    SChatColumn column;
    column.Fill(5000);
    long settled = ResidentKiB();
    for (int batch = 0; batch < 25; ++batch)
      column.Fill(1000);
    state.counters["rss_growth_kib"] = static_cast<double>(ResidentKiB() - settled);
    state.counters["entries"] = column.list->GetCount();
  }
}
BENCHMARK(BM_ChatFloodMinute)->Iterations(1)->Unit(benchmark::kSecond);

// One frame of the overlay with as many texts flying as it takes (31: it refuses more
// while over 30 fly) over a 1920 x 1080 screen; the CPU share of one core at 60 frames a
// second is the frame's CPU time times 60.
void BM_BulletChatFullFrame(benchmark::State& state) {
  CPaintManagerUI::EnsureApplication();
  CPopupLiteralDlg overlay;
  QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  DWORD now = 0;
  timespec cpuStart{}, cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  for (auto _ : state) {
    state.PauseTiming();
    while (overlay.Texts().size() <= CPopupLiteralDlg::kMaxFlying)
      overlay.AddFlyingText(L"弹幕消息 " + std::to_wstring(overlay.Texts().size()) + L" 老师讲得真好");
    state.ResumeTiming();
    overlay.Advance(now += 16);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(target.rect(), Qt::transparent);
    CRenderContext rc(painter, nullptr);
    overlay.HandleMessage(WM_PAINT, reinterpret_cast<WPARAM>(&rc), 0);
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  double cpuPerFrame = ((cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9) /
                       static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["core_share_at_60fps"] = cpuPerFrame * 60.0;
}
BENCHMARK(BM_BulletChatFullFrame)->Unit(benchmark::kMillisecond);

void BM_ClassMusicStartToPlaying(benchmark::State& state) {
  if (std::string why = testsupport::EnsurePulseServer(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  testsupport::TempDataDir dir;
  auto tone = dir.Root() / "music.wav";
  cinevotest::WriteWav(tone, 5.0);
  CMediaLib media;
  if (!media.LoadMediaLib(std::string(std::getenv("LUMORA_BIN_DIR")) + "/plugins/MediaPlayer/libCinevo.so")) {
    state.SkipWithError("plugin missing");
    return;
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    media.PlayMusic("file://" + tone.string());
    testsupport::WaitUntil([&] { return media.IsMusicPlaying(); }, std::chrono::seconds(10),
                           std::chrono::milliseconds(1));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    media.StopMusic();
  }
}
BENCHMARK(BM_ClassMusicStartToPlaying)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
