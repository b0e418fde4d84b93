// The teacher's video through the engine stand-in and the frame view, as the classroom shows
// it: lumora-sim's camera stream (320 × 240, 15 frames a second) decoded from its JPEGs and each
// new frame painted scaled into the teacher's video area (272 × 204). Figures: the time from
// the camera going on to the first frame, frames painted per second, and the CPU time of
// decoding and painting as a share of one core, and the resident memory the video adds; and
// what the video made the process load: shared objects in all, and GL drivers or LLVM (none
// must be: frames are decoded in software into our buffers).
#include "CFrameView.h"
#include "CRenderContext.h"
#include "CSimProcess.h"
#include "CTeacherVideo.h"
#include "TempDataDir.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

struct Mapped {
  int sharedObjects = 0;
  int glDriversOrLlvm = 0;
};

Mapped MappedObjects() {
  Mapped mapped;
  std::ifstream maps("/proc/self/maps");
  std::string previous;
  for (std::string line; std::getline(maps, line);) {
    std::size_t path = line.find('/');
    if (path == std::string::npos || line.find(".so", path) == std::string::npos || line.substr(path) == previous)
      continue;
    previous = line.substr(path);
    ++mapped.sharedObjects;
    for (const char* name : {"_dri.so", "libLLVM", "libgallium", "libEGL_mesa", "libGLX_mesa"})
      mapped.glDriversOrLlvm += previous.find(name) != std::string::npos;
  }
  return mapped;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_TeacherVideo(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "teacher_video";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  for (auto _ : state) {
    testsupport::TempDataDir home;
    CSimProcess sim("empty.json", home.Root() / "record.jsonl");
    CFrameView view;
    QImage area(272, 204, QImage::Format_RGB32);
    double before = ResidentMb();
    CTeacherVideo video;
    video.SetWindow(view.GetHandle());
    video.SetStream(sim.HttpBase() + "/video/teacher.mjpg?label=BENCH", true);
    auto on = Clock::now();
    video.SetSender(true, true);
    while (view.FrameCount() == 0 && Clock::now() - on < std::chrono::seconds(10))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double firstFrame = std::chrono::duration<double>(Clock::now() - on).count();

    const auto measured = std::chrono::seconds(static_cast<int>(state.range(0)));
    auto start = Clock::now();
    double cpuStart = CpuSeconds();
    std::uint64_t painted = 0, seen = view.FrameCount();
    while (Clock::now() - start < measured) {
      // Each frame posts a repaint request: this wakes once per frame.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (view.FrameCount() == seen)
        continue;
      seen = view.FrameCount();
      QPainter painter(&area);
      CRenderContext rc(painter, nullptr);
      view.Paint(rc, RECT{0, 0, 272, 204});
      ++painted;
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["first_frame_s"] = firstFrame;
    state.counters["rss_added_by_video_mb"] = ResidentMb() - before;
    state.counters["frames_painted_per_s"] = painted / wall;
    state.counters["cpu_percent_of_one_core"] = 100.0 * (CpuSeconds() - cpuStart) / wall;
    Mapped mapped = MappedObjects();
    state.counters["shared_objects_mapped"] = mapped.sharedObjects;
    state.counters["gl_drivers_or_llvm_mapped"] = mapped.glDriversOrLlvm;
  }
}
BENCHMARK(BM_TeacherVideo)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
