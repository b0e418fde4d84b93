// Whiteboard speed and memory: repainting a full-HD board with a page picture and 2,000
// shapes, changing to a page whose picture is on disk, the first page of a local
// 100-page PDF, and 100,000 shape records from lumora-sim through the engine into one
// page of the board (records per second, resident memory afterwards).
// Run from build/: LUMORA_BIN_DIR=bin bench/whiteboard_bench
#include "AulixApi.h"
#include "CData.h"
#include "CDocPreview.h"
#include "CMessageQueue.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CSimProcess.h"
#include "CVerticalLayoutUI.h"
#include "CWhiteBoardUI.h"
#include "ClassEvent.h"
#include "TempDataDir.h"
#include "TextConv.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

testsupport::TempDataDir& Home() {
  static testsupport::TempDataDir home;
  return home;
}

// Draws a two-pixel line every 40 rows on white, 23 lines for a height of 900, and returns the
// path of the saved file; a second call with the same name replaces it.
std::string MakePicture(const std::string& name, int width, int height) {
  std::string path = (Home().Root() / name).string();
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  for (int y = 0; y < height; y += 40)
    painter.fillRect(0, y, width, 2, QColor(0xCC, 0xDD, 0xEE));
  painter.end();
  picture.save(QString::fromStdString(path));
  return path;
}

// Shapes of every kind spread over a 1600 by 900 page.
std::vector<ShapeRecord> MixedShapes(const std::string& page, int count) {
  // The fixed seed yields the same shapes on each run, so figures can be compared. The ranges keep
  // boxes on the page: x below 1500 plus a width of at most 100 ends by 1600, y below 820 plus at
  // most 80 by 900.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(0, 1500), y(0, 820), unit(0, 1);
  std::vector<ShapeRecord> shapes;
  for (int i = 0; i < count; ++i) {
    ShapeRecord shape;
    shape.pageKey = page;
    shape.shapeId = "s" + std::to_string(i);
    shape.operation = "shapeAdd";
    // Types cycle through 1 to 6. Type 3, as for i = 2 or 8, gets 24 points below and the others
    // two.
    shape.shapeType = static_cast<unsigned>(i % 6) + 1;
    shape.x = x(random);
    shape.y = y(random);
    shape.width = 20 + unit(random) * 80;
    shape.height = 20 + unit(random) * 60;
    shape.color = 0x2F80ED;
    shape.lineWidth = 1 + i % 12;
    int points = shape.shapeType == 3 ? 24 : 2;
    for (int p = 0; p < points; ++p)
      shape.points.push_back({unit(random), unit(random)});
    shape.textMarkup = "<FONT FACE=\"宋体\" SIZE=\"28\" COLOR=\"#1d1d1f\" > <P>例题 " + std::to_string(i) + "</P></FONT>";
    shapes.push_back(shape);
  }
  return shapes;
}

// A board in a full-HD window-less manager, inside its parent as in the classroom window.
struct TBoard {
  CPaintManagerUI pm;
  CWhiteBoardUI* board = new CWhiteBoardUI;
  QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};

  TBoard() {
    auto* parent = new CVerticalLayoutUI;
    parent->EnableScrollBar(true, false);
    parent->Add(board);
    pm.AttachDialog(parent);
    // The client is 30 pixels wider than the target; Paint asks for the full 1950 and the painter
    // clips whatever lies beyond 1920.
    pm.SetClientSize(SIZE{1920 + 30, 1080});
  }
  void Paint() {
    QPainter painter(&target);
    CRenderContext rc(painter, &pm);
    pm.Paint(rc, RECT{0, 0, 1950, 1080});
  }
};

// Page keys are this number followed by a four-digit page: page 1 of 0002 is 00020001. The callers
// bring the pictures themselves, through ShowPage or a file placed in the page cache.
DocRecord AddDoc(const std::string& number, int pages) {
  DocRecord doc;
  doc.number = number;
  doc.name = "bench.pptx";
  doc.pageCount = pages;
  doc.pageUrl = "http://127.0.0.1:9/bench/" + number + "/xxxx.png";
  CData::Instance().AddDoc(doc);
  return doc;
}

void BM_RepaintBoard2000Shapes(benchmark::State& state) {
  TBoard rig;
  std::string picture = MakePicture("page1600.png", 1600, 900);
  // CData is one instance shared by the benchmarks and their repetitions, so shapes left under
  // this key are cleared first. The new ones must be stored before OpenPage, which takes them from
  // there onto the board.
  CData::Instance().ClearPageShapes("00020001");
  for (const ShapeRecord& shape : MixedShapes("00020001", 2000))
    CData::Instance().StoreShape(shape);
  AddDoc("0002", 1);
  rig.board->OpenPage("00020001", "");
  rig.board->ShowPage("00020001", picture);
  // Paints once before the clock starts, so first-time work is not measured.
  rig.Paint();
  // A board short of shapes would look faster than it is, so it ends the benchmark with an error
  // instead of a figure.
  if (rig.board->GetShapeCount() != 2000)
    state.SkipWithError("shapes missing");
  for (auto _ : state)
    rig.Paint();
}
BENCHMARK(BM_RepaintBoard2000Shapes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same board when a shape moves between repaints: what it covered and covers is drawn again.
void BM_RedrawBoard2000ShapesAfterAChange(benchmark::State& state) {
  TBoard rig;
  std::string picture = MakePicture("page1600b.png", 1600, 900);
  CData::Instance().ClearPageShapes("00020002");
  std::vector<ShapeRecord> shapes = MixedShapes("00020002", 2000);
  for (const ShapeRecord& shape : shapes)
    CData::Instance().StoreShape(shape);
  AddDoc("0002", 2);
  rig.board->OpenPage("00020002", "");
  rig.board->ShowPage("00020002", picture);
  rig.Paint();
  ShapeRecord moved = shapes[2];
  moved.operation = "shapePositionSizeRotationChange";
  for (auto _ : state) {
    // Moves 10 to the right per step and jumps back to 100 once past 800, as in 795, 805, 100, so
    // the shape stays on the page and changes place each time.
    moved.x = moved.x > 800 ? 100 : moved.x + 10;
    rig.board->ApplyShape(moved);
    rig.Paint();
  }
}
BENCHMARK(BM_RedrawBoard2000ShapesAfterAChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ChangeToCachedPage200Shapes(benchmark::State& state) {
  TBoard rig;
  AddDoc("0003", 3);
  std::string files[3];  // the third only keeps the prefetch of the page after quiet
  for (int page = 0; page < 3; ++page) {
    std::string key = "0003000" + std::to_string(page + 1);
    // Fills in the path under which the page's picture is cached; copying a picture there makes
    // the page look already fetched.
    CData::Instance().GetPageFile(key, files[page], false);
    std::filesystem::copy_file(MakePicture("cached" + std::to_string(page) + ".png", 1600, 900), files[page],
                               std::filesystem::copy_options::overwrite_existing);
    for (const ShapeRecord& shape : MixedShapes(key, 200))
      CData::Instance().StoreShape(shape);
  }
  int page = 0;
  double windowThread = 0;  // what the page change costs the window's thread, without the wait
  for (auto _ : state) {
    std::string key = "0003000" + std::to_string(page + 1);
    rig.pm.RemoveImage(Utf8ToWide(files[page]));  // from the disk, not the picture cache
    auto start = Clock::now();
    rig.board->OpenPage(key, CData::Instance().GetPageUrl(key, false));
    rig.Paint();
    auto waiting = Clock::now();
    // Until the picture, decoded off this thread, is on the board too.
    while (!rig.pm.GetImageEx(Utf8ToWide(files[page])))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto arrived = Clock::now();
    rig.Paint();
    auto end = Clock::now();
    // The iteration time spans the wait, the window figure leaves it out: with start 0, waiting 3,
    // arrived 15 and end 18 ms, they are 18 and 6 ms.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    windowThread += std::chrono::duration<double, std::milli>((waiting - start) + (end - arrived)).count();
    page = 1 - page;
  }
  state.counters["window_thread_ms"] = windowThread / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChangeToCachedPage200Shapes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_FirstPageOfLocal100PagePdf(benchmark::State& state) {
  std::string pdf = (Home().Root() / "hundred.pdf").string();
  {
    // The block ends the painter and then the writer, so the PDF is finished before it is
    // rendered.
    QPdfWriter writer(QString::fromStdString(pdf));
    QPainter painter(&writer);
    // A new writer already has its first page; calling newPage for page 0 as well would make 101
    // and fail the count check below.
    for (int page = 0; page < 100; ++page) {
      if (page)
        writer.newPage();
      painter.drawText(300, 600, QString("第 %1 页 — a page of a long lesson").arg(page + 1));
      painter.fillRect(QRect(300, 900, 6000, 3000), QColor(0x2F, 0x80, 0xED));
    }
  }
  int run = 0;
  for (auto _ : state) {
    std::string out = (Home().Root() / ("first" + std::to_string(run++) + ".png")).string();
    TDocPage page = CDocPreview::RenderPage(pdf, "pdf", 0, 1200, out, Home().Root().string());
    QImage shown(QString::fromStdString(page.picture));  // what the board's picture cache does next
    if (!page.ok || shown.isNull() || page.pageCount != 100)
      state.SkipWithError("first page not rendered");
  }
}
BENCHMARK(BM_FirstPageOfLocal100PagePdf)->Unit(benchmark::kMillisecond)->Iterations(10);

// Cuts off the six characters of the label and lets stol stop at the unit; 0 stands for a figure
// that could not be read.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return 0;
}

// Logs in to a simulated room and drains its messages in this thread: each batch of shapes goes
// into CData and onto the open board until 100,000 have come, or until 30 seconds pass without a
// message. The time runs from the first batch to the end of one repaint, so starting the simulator
// and logging in are not counted.
void BM_100kShapeRecordsThroughEngine(benchmark::State& state) {
  constexpr long kBurst = 100000;  // the page the room holds when the student enters (bench-board.json)
  InitLibrary("", nullptr, nullptr);
  for (auto _ : state) {
    TBoard rig;
    CData::Instance().ClearPageShapes("00020001");
    rig.board->OpenPage("00020001", "");
    CSimProcess sim("bench-board.json", Home().Root() / "actions.jsonl");
    CMessageQueue window;
    CClassRoom* room = LoginClass("1001", "bench", "5001", "0", "", window.Handle(), sim.RoomAddresses().c_str(), "");
    long records = 0;
    Clock::time_point first{};
    while (records < kBurst) {
      auto message = window.Pop(std::chrono::seconds(30));
      if (!message) {
        state.SkipWithError("shapes stopped coming");
        break;
      }
      auto* payload = reinterpret_cast<MsgPayload*>(message->lParam);
      if (message->wParam == EV_SHAPES) {
        if (records == 0)
          first = Clock::now();
        const ShapeRecord* shapes = payload->Records<ShapeRecord>();
        for (int i = 0; i < payload->i0; ++i) {
          CData::Instance().StoreShape(shapes[i]);
          rig.board->ApplyShape(shapes[i]);
        }
        records += payload->i0;
      }
      // Hands the payload back for each message, not only for shapes. It comes last because shapes
      // is read from that payload.
      room->EventDone(static_cast<int>(message->wParam), payload);
    }
    rig.Paint();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - first).count());
    state.counters["shapes_on_board"] = rig.board->GetShapeCount();
    state.counters["resident_MiB"] = ResidentKiB() / 1024.0;
    LogoutClass(&room);
    window.TakeAll();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  ReleaseLib();
}
BENCHMARK(BM_100kShapeRecordsThroughEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Home();
  std::filesystem::create_directories(Home().DataHome() / "LumoraStu");
  CPaintManagerUI::EnsureApplication();
  // Without the variable the path is bin relative to the working directory, which is why the
  // program is run from build/.
  const char* bin = std::getenv("LUMORA_BIN_DIR");
  CPaintManagerUI::SetResourcePath(Utf8ToWide(bin ? bin : "bin") + L"/DlgRes/");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CPaintManagerUI::Term();
  return 0;
}
