// The class list window's speed: a month switch of the calendar with its lunar texts and
// layout (target 2 ms), and a month of 500 classes filled into the list and painted (target
// 50 ms). Run from build/: LUMORA_BIN_DIR=bin bench/schedule_windows
#include "CClassListDlg.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CUserData.h"
#include "CalendarUI.h"
#include "ClassListCtrl.h"
#include "WindowStyles.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

void BM_CalendarMonthSwitch(benchmark::State& state) {
  CPaintManagerUI::EnsureApplication();
  CalendarUI calendar;
  RECT area{0, 0, calendar.GetFixedWidth(), calendar.GetFixedHeight()};
  int month = 0;
  for (auto _ : state) {
    calendar.SetDate(2026 + month / 12, month % 12 + 1, 15);
    calendar.SetPos(area);
    month = (month + 1) % 120;
  }
}
BENCHMARK(BM_CalendarMonthSwitch)->Unit(benchmark::kMicrosecond);

// Argument: classes in the month; all on today, so every one becomes an item.
void BM_ClassListFillAndPaint(benchmark::State& state) {
  CPaintManagerUI::EnsureApplication();
  std::string skins = std::string(std::getenv("LUMORA_BIN_DIR") ? std::getenv("LUMORA_BIN_DIR") : "bin") + "/DlgRes/";
  CPaintManagerUI::SetResourcePath(std::wstring(skins.begin(), skins.end()));
  CClassListDlg window;
  if (!window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1380, 720)) {
    state.SkipWithError("no class list window: run from build/ with LUMORA_BIN_DIR=bin");
    return;
  }
  int year, month, day;
  window.Calendar()->GetToday(year, month, day);
  int key = year * 100 + month;
  CUserData::Instance().StoreMonth(month == 1 ? key - 89 : key - 1, {});
  CUserData::Instance().StoreMonth(month == 12 ? key + 89 : key + 1, {});
  std::time_t now = std::time(nullptr);
  std::vector<ClassRecord> classes(static_cast<size_t>(state.range(0)));
  for (size_t k = 0; k < classes.size(); ++k) {
    ClassRecord& c = classes[k];
    c.url = "http://127.0.0.1/class/" + std::to_string(k);
    c.courseName = "数学思维训练";
    c.lessonTitle = "第" + std::to_string(k) + "讲";
    c.start = now + static_cast<std::int64_t>(k) * 60 - 3600;
    c.end = c.start + 5400;
    c.teacher = "王老师";
    c.signUps = 30;
    c.timeText = "19:00-20:30";
  }
  CPaintManagerUI& pm = window.GetPaintManagerUI();
  QImage target(1380, 720, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    window.OnMonthArrived(key, classes.data(), static_cast<int>(classes.size()));
    pm.UpdateLayout();
    QPainter painter(&target);
    CRenderContext rc(painter, &pm);
    pm.Paint(rc, RECT{0, 0, 1380, 720});
  }
  state.counters["items"] = window.List()->GetCount();
}
BENCHMARK(BM_ClassListFillAndPaint)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
