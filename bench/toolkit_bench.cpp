// Window toolkit speed and memory: skin loading, full repaint, list append, control size.
#include "CContainerUI.h"
#include "CDialogBuilder.h"
#include "CListContainerElementUI.h"
#include "CListUI.h"
#include "CHorizontalLayoutUI.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CTextUI.h"
#include "CTileLayoutUI.h"
#include "CVerticalLayoutUI.h"
#include "WinMessages.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

// Allocation counting for the memory figure; off except while measuring.
static std::atomic<bool> g_counting{false};
static std::atomic<size_t> g_allocated{0};

// Replaces the global allocator, so any ordinary new in the process passes through here. Only
// requested sizes are added up while g_counting is set, and the deletes subtract nothing: the
// total is bytes asked for, not bytes still held.
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed))
    g_allocated.fetch_add(size, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for exhausted memory and throw; asking for
  // one byte avoids that.
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// One control is set aside for the root layout and only whole rows are added, so the result can
// fall short of the request: for 1500, i runs from 0 to 1490, giving 299 rows, 1495 controls and
// the root, 1496 in all.
std::string SkinWith(int controls) {
  // Rows of one layout, two labels, one button and one option: five controls each.
  std::string xml = "<Window size=\"1920,1080\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"12\" default=\"true\"/>"
                    "<Default name=\"Button\" value=\"height=&quot;24&quot; textcolor=&quot;#FF202020&quot;\"/>"
                    "<VerticalLayout name=\"root\" vscrollbar=\"true\">";
  for (int i = 0; i + 5 <= controls - 1; i += 5) {
    std::string n = std::to_string(i);
    xml += "<HorizontalLayout name=\"row" + n + "\" height=\"26\" childpadding=\"4\" padding=\"2,2,2,2\">"
           "<Label name=\"lbl" + n + "\" text=\"Label " + n + "\" width=\"120\" textcolor=\"#FF333333\"/>"
           "<Label name=\"val" + n + "\" text=\"value\" align=\"right\"/>"
           "<Button name=\"btn" + n + "\" width=\"60\" text=\"Go\" normalimage=\"btn.png\" hotimage=\"btn_hot.png\"/>"
           "<Option name=\"opt" + n + "\" width=\"60\" group=\"g\" text=\"Pick\"/></HorizontalLayout>";
  }
  return xml + "</VerticalLayout></Window>";
}

void BM_LoadSkin1500(benchmark::State& state) {
  CPaintManagerUI::EnsureApplication();
  auto dir = std::filesystem::temp_directory_path() / "lumora_toolkit_bench";
  std::filesystem::create_directories(dir);
  auto file = dir / "Big.xml";
  // The temporary stream is closed at the end of this statement, so the skin is complete on disk
  // before the first Create reads it.
  std::ofstream(file) << SkinWith(1500);
  int controls = 0;
  for (auto _ : state) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file.wstring(), nullptr, &pm);
    pm.AttachDialog(root);
    // Counting is kept out of the time. pm and builder are destroyed after the clock resumes, so
    // their destruction is part of the figure.
    state.PauseTiming();
    controls = 0;
    root->ForEach([&](CControlUI*) { ++controls; });
    state.ResumeTiming();
  }
  state.counters["controls"] = controls;
}
BENCHMARK(BM_LoadSkin1500)->Unit(benchmark::kMillisecond);

// Paints like a whiteboard shape, cycling through the kinds: free-hand path, line, frame,
// arrow, circle; pen width 3 as the shapes use for thin strokes.
class CShape : public CControlUI {
public:
  // Folds a running index into the five kinds: 7 becomes 2, a frame, and 500 shapes give 100 of
  // each.
  explicit CShape(int kind) : m_kind(kind % 5) {}
  void PaintBkImage(CRenderContext& rc) override {
    const RECT& r = m_rcItem;
    long w = r.right - r.left;
    long h = r.bottom - r.top;
    rc.SetPen(3, 0xFF2060A0);
    switch (m_kind) {
      case 0: {
        std::vector<POINT> path;
        // Multiplying by 5 modulo 8 visits each eighth of the height once, which makes a zigzag.
        // In a 48 by 40 item the points start (0,0), (6,25), (12,10), (18,35); multiplying before
        // dividing keeps small sizes from rounding to zero.
        for (int i = 0; i < 8; ++i)
          path.push_back(POINT{r.left + w * i / 8, r.top + h * ((i * 5) % 8) / 8});
        rc.DrawPolyline(path);
        break;
      }
      case 1:
        rc.DrawLine(r.left, r.top, r.right - 1, r.bottom - 1);
        break;
      case 2:
        rc.DrawRect(r);
        break;
      case 3:
        // The shaft rises from bottom left to top right; two strokes of 12 pixels from its tip,
        // one leftwards and one down, form the head.
        rc.DrawLine(r.left, r.bottom - 1, r.right - 1, r.top);
        rc.DrawLine(r.right - 1, r.top, r.right - 13, r.top);
        rc.DrawLine(r.right - 1, r.top, r.right - 1, r.top + 12);
        break;
      default:
        rc.DrawRoundRect(r, w, h);
        break;
    }
  }

private:
  int m_kind;
};

CListContainerElementUI* ChatEntry(int i) {
  auto* entry = new CListContainerElementUI;
  auto* text = new CTextUI;
  text->SetText(L"<c #FF2060A0>Student " + std::to_wstring(i) + L"</c>: hello <b>class</b>, see <a https://example.org/" +
                std::to_wstring(i) + L">this page</a> and the <f 0>notes</f>");
  entry->Add(text);
  entry->SetFixedHeight(40);
  return entry;
}

// Builds, attaches and lays out the whole window in the constructor, so the benchmarks time only
// what follows. list points into the tree attached to pm and is kept so that they can add and
// remove entries; a count of zero leaves that container in place but empty.
struct SBigWindow {
  explicit SBigWindow(int entries = 1000, int dots = 500) {
    CPaintManagerUI::EnsureApplication();
    pm.SetFont(0, TFontInfo{L"DejaVu Sans", 12});
    auto* root = new CHorizontalLayoutUI;
    list = new CListUI;
    list->SetFixedWidth(600);
    for (int i = 0; i < entries; ++i)
      list->Add(ChatEntry(i));
    auto* tiles = new CTileLayoutUI;
    tiles->SetItemSize(SIZE{48, 40});
    for (int i = 0; i < dots; ++i)
      tiles->Add(new CShape(i));
    root->Add(list);
    root->Add(tiles);
    pm.AttachDialog(root);
    pm.SetClientSize(SIZE{1920, 1080});
    pm.UpdateLayout();
  }
  CPaintManagerUI pm;
  CListUI* list;
};

// Arguments: list entries, custom-painted controls (the second and third rows split the cost).
void BM_FullRepaint1080p(benchmark::State& state) {
  SBigWindow window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&target);
    CRenderContext rc(painter, &window.pm);
    window.pm.Paint(rc, RECT{0, 0, 1920, 1080});
  }
}
BENCHMARK(BM_FullRepaint1080p)
    ->Args({1000, 500})
    ->Args({1000, 0})
    ->Args({0, 500})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AppendEntryAndLayout(benchmark::State& state) {
  SBigWindow window;
  int next = 1000;
  for (auto _ : state) {
    window.list->Add(ChatEntry(next++));
    window.pm.UpdateLayout();
    // Outside the clock, the entry just added is taken off again and the layout settled, so each
    // pass appends to a list of 1000.
    state.PauseTiming();
    window.list->RemoveAt(window.list->GetCount() - 1);
    window.pm.UpdateLayout();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendEntryAndLayout)->Unit(benchmark::kMicrosecond);

// The chat list's steady state: the oldest entry goes when a new one comes.
void BM_AppendEntryDropOldestAndLayout(benchmark::State& state) {
  SBigWindow window;
  int next = 1000;
  for (auto _ : state) {
    window.list->RemoveAt(0);
    window.list->Add(ChatEntry(next++));
    window.pm.UpdateLayout();
  }
}
BENCHMARK(BM_AppendEntryDropOldestAndLayout)->Unit(benchmark::kMicrosecond);

// The classroom chat: 1,000 entries of mixed Chinese and English markup in a 360-pixel
// column of a 1280 x 800 window, each entry as tall as its text.
CListContainerElementUI* MixedChatEntry(int i) {
  static const wchar_t* kBodies[] = {
      L"老师好，第三页的 <b>homework</b> 我做完了",
      L"Please open <a https://example.org/doc>the document</a> on page 3 and read the first paragraph aloud",
      L"<i face/1.png>请大家看白板 whiteboard 上的例题，然后回答问题",
      L"OK 明白了 thanks!",
  };
  auto* entry = new CListContainerElementUI;
  entry->SetAutoHeight(true);
  entry->SetInset(RECT{6, 4, 6, 4});
  auto* text = new CTextUI;
  // The body follows the index: entry 1001 gets the second one, the long English sentence, so
  // neighbouring entries differ in length.
  text->SetText(L"<c #FF2060A0>学生" + std::to_wstring(i) + L" Student</c>: " + kBodies[i % 4]);
  entry->Add(text);
  return entry;
}

struct SChatWindow {
  SChatWindow() {
    CPaintManagerUI::EnsureApplication();
    pm.SetFont(0, TFontInfo{L"微软雅黑", 12});
    auto* root = new CHorizontalLayoutUI;
    auto* board = new CControlUI;
    board->SetBkColor(0xFFF0F0F0);
    list = new CListUI;
    list->SetFixedWidth(360);
    list->EnableScrollBar(true);
    for (int i = 0; i < 1000; ++i)
      list->Add(MixedChatEntry(i));
    root->Add(board);
    root->Add(list);
    pm.AttachDialog(root);
    pm.SetClientSize(SIZE{1280, 800});
    // The layout is settled before EndDown looks for the end, and the first paint happens here
    // too, so that one-time work stays out of the timed loops.
    pm.UpdateLayout();
    list->EndDown();
    Paint();
  }
  void Paint() {
    QPainter painter(&target);
    CRenderContext rc(painter, &pm);
    pm.Paint(rc, RECT{0, 0, 1280, 800});
  }
  CPaintManagerUI pm;
  CListUI* list;
  QImage target{1280, 800, QImage::Format_ARGB32_Premultiplied};
};

void BM_ChatFullRepaint(benchmark::State& state) {
  SChatWindow window;
  for (auto _ : state)
    window.Paint();
}
BENCHMARK(BM_ChatFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One wheel notch over the list: the scroll, the layout it asks for and the repaint.
void BM_ChatWheelStep(benchmark::State& state) {
  SChatWindow window;
  window.list->HomeUp();
  window.pm.UpdateLayout();
  LRESULT result = 0;
  int direction = -120;
  int steps = 0;
  for (auto _ : state) {
    // Steps 1 to 199 scroll down, 200 to 399 up, then down again, so a long run does not stay
    // stuck at one end.
    if (++steps % 200 == 0)
      direction = -direction;
    // The wheel delta travels in the high word. Going through unsigned short turns -120 into
    // 0xFF88, so wParam is 0xFF880000 without sign bits spilling above it. The point (1100, 400)
    // lies in the list, which takes the right-hand 360 of 1280 pixels.
    window.pm.MessageHandler(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<unsigned short>(direction)) << 16,
                             MAKELPARAM(1100, 400), result);
    window.Paint();
  }
}
BENCHMARK(BM_ChatWheelStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A message arrives: the oldest entry goes, the new one is measured and the list, laid out
// again, follows the end (the repaint is the figure above).
void BM_ChatAppendDropOldest(benchmark::State& state) {
  SChatWindow window;
  int next = 1000;
  for (auto _ : state) {
    window.list->RemoveAt(0);
    window.list->Add(MixedChatEntry(next++));
    window.list->EndDown();
  }
}
BENCHMARK(BM_ChatAppendDropOldest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MemoryPerPlainControl(benchmark::State& state) {
  constexpr int kCount = 10000;
  size_t bytes = 0;
  for (auto _ : state) {
    CPaintManagerUI pm;
    auto* root = new CVerticalLayoutUI;
    pm.AttachDialog(root);
    // Manager and root are built before this, so they are left out. What root allocates to hold
    // its children is included and spread over the 10,000 controls.
    g_allocated = 0;
    g_counting = true;
    for (int i = 0; i < kCount; ++i)
      root->Add(new CControlUI);
    g_counting = false;
    // Overwritten on each pass, so the counter shows the last iteration.
    bytes = g_allocated.load();
  }
  state.counters["bytes_per_control"] = static_cast<double>(bytes) / kCount;
  state.counters["sizeof_CControlUI"] = sizeof(CControlUI);
}
BENCHMARK(BM_MemoryPerPlainControl)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a platform already set by the caller. Qt reads the variable when the
  // application object is created, so it must be set before a benchmark calls EnsureApplication.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
