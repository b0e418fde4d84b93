// The teacher's video in the classroom window, judged by the window's picture: the engine
// stand-in's video player plays lumora-sim's camera stream and delivers its frames to the
// handle of `playerTea`, which paints them in its own area.
#include "CButtonUI.h"
#include "CContainerUI.h"
#include "CEngineLog.h"
#include "COptionUI.h"
#include "CPlayerWdg.h"
#include "CSimProcess.h"
#include "CTeacherCamera.h"
#include "CTeacherVideo.h"
#include "CWhiteBoardUI.h"
#include "ChildProcess.h"
#include "ClassWindowFixture.h"
#include "TempDataDir.h"
#include "UITestDriver.h"
#include "WestonServer.h"
#include "WinMessages.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <httplib.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The simulated camera's frame (320 × 240): the teacher's face, a circle of 38 around
// (160, 95), and the body, a rectangle from (100, 140) to the bottom at x 220.
constexpr double kFrameW = 320, kFrameH = 240;
// The first picture in a sanitized build on a busy machine takes its time.
constexpr int kFirstFrameMs = 60000;

bool IsFace(QRgb p) {
  // Light skin after the JPEG round trip: no picture of the window's skin comes close.
  return qRed(p) > 0xE8 && qGreen(p) > 0xB8 && qGreen(p) < 0xE4 && qBlue(p) > 0x88 && qBlue(p) < 0xC0;
}

bool IsBody(QRgb p) {
  return qRed(p) < 0x70 && qGreen(p) > 0x98 && qGreen(p) < 0xD0 && qBlue(p) > 0x60 && qBlue(p) < 0xA0;
}

struct Found {
  QRect box;
  int count = 0;
};

Found Find(const QImage& shot, const QRect& within, bool (*match)(QRgb)) {
  Found found;
  QRect area = within & shot.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x)
      if (match(row[x])) {
        found.box |= QRect(x, y, 1, 1);
        ++found.count;
      }
  }
  return found;
}

double ScaleFactor() {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  return factor && *factor ? std::atof(factor) : 1.0;
}

QRect Device(const RECT& rc) {
  double dpr = ScaleFactor();
  return QRect(static_cast<int>(rc.left * dpr), static_cast<int>(rc.top * dpr),
               static_cast<int>((rc.right - rc.left) * dpr), static_cast<int>((rc.bottom - rc.top) * dpr));
}

// Where a 4:3 frame shows in `area` (logical), in the picture's device pixels.
QRectF FrameIn(const RECT& area) {
  double dpr = ScaleFactor();
  QRectF target(area.left * dpr, area.top * dpr, (area.right - area.left) * dpr, (area.bottom - area.top) * dpr);
  QSizeF fitted = QSizeF(kFrameW, kFrameH).scaled(target.size(), Qt::KeepAspectRatio);
  QRectF frame(QPointF(0, 0), fitted);
  frame.moveCenter(target.center());
  return frame;
}

QRectF Part(const QRectF& frame, double left, double top, double right, double bottom) {
  return QRectF(frame.left() + frame.width() * left / kFrameW, frame.top() + frame.height() * top / kFrameH,
                frame.width() * (right - left) / kFrameW, frame.height() * (bottom - top) / kFrameH);
}

// Same centre and size within what smoothing and the JPEG round trip blur: scaled edges
// lose a few pixels to their neighbours' colours, on both sides alike.
bool Near(const QRect& seen, const QRectF& expected) {
  QRectF found(seen.left(), seen.top(), seen.width(), seen.height());
  double centre = 1.5 + ScaleFactor();
  auto sizeOk = [](double got, double want) { return got <= want + 2 && got >= want * 0.9 - 2; };
  return std::abs(found.center().x() - expected.center().x()) <= centre &&
         std::abs(found.center().y() - expected.center().y()) <= centre && sizeOk(found.width(), expected.width()) &&
         sizeOk(found.height(), expected.height());
}

// The camera's clock as its time code shows it in `frame` of the window's picture: each bit's
// block and its inverted twin below it must disagree, or the reading is refused (a blurred
// or half-painted picture).
std::optional<std::uint32_t> ReadClock(const QImage& shot, const QRectF& frame) {
  using Camera = CTeacherCamera;
  auto light = [&](double x, double y) {
    QPoint at(static_cast<int>(frame.left() + x * frame.width() / kFrameW),
              static_cast<int>(frame.top() + y * frame.height() / kFrameH));
    return shot.rect().contains(at) ? qGray(shot.pixel(at)) : -1;
  };
  std::uint32_t code = 0;
  for (int bit = 0; bit < Camera::kCodeBits; ++bit) {
    double x = (bit + 0.5) * Camera::kCodeBlock;
    int top = light(x, Camera::kCodeTop + Camera::kCodeRow / 2.0);
    int bottom = light(x, Camera::kCodeTop + Camera::kCodeRow * 1.5);
    if (top < 0 || bottom < 0 || std::abs(top - bottom) < 96)
      return std::nullopt;
    code = (code << 1) | (top > bottom ? 1u : 0u);
  }
  return code;
}

// Where the frame was painted in `area`: the bars beside it are black, the camera's picture
// has no black at its edges.
QRect PaintedFrame(const QImage& shot, const QRect& area) {
  auto lit = [&](int x, int y) { return qGray(shot.pixel(x, y)) > 12; };
  QRect within = area & shot.rect();
  if (within.isEmpty())
    return QRect();
  const int midY = within.center().y(), midX = within.center().x();
  int left = within.left(), right = within.right(), top = within.top(), bottom = within.bottom();
  while (left < right && !lit(left, midY))
    ++left;
  while (right > left && !lit(right, midY))
    --right;
  while (top < bottom && !lit(midX, top))
    ++top;
  while (bottom > top && !lit(midX, bottom))
    --bottom;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::uint32_t ClockNow() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Every core busy for the life of this object, at the lowest priority: the machine a
// student has while other programs work, without starving the rest of the test run.
class CoreLoad {
public:
  CoreLoad() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
      m_threads.emplace_back([this] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        volatile std::uint64_t spin = 0;
        while (!m_stop.load(std::memory_order_relaxed))
          spin = spin + 1;
      });
  }
  ~CoreLoad() {
    m_stop = true;
    for (auto& thread : m_threads)
      thread.join();
  }

private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

class TeacherVideoTest : public ClassWindowTest {
public:
  void SetUp() override {
    ClassWindowTest::SetUp();
    Join(Teacher());
    MsgPayload live;
    live.i0 = 1;
    Event(3, live);
    m_sim = std::make_unique<CSimProcess>("test-media.json", m_dir.Root() / "actions.jsonl");
  }
  void TearDown() override {
    m_video.reset();
    m_sim.reset();
    ClassWindowTest::TearDown();
  }

  void Play(const std::string& query = "") {
    m_video = std::make_unique<CTeacherVideo>();
    m_video->SetWindow(C().playerTea->GetDisplayWindow());
    m_video->SetStream(m_sim->HttpBase() + "/video/teacher.mjpg?label=TEACHER" + query, true);
    m_video->SetSender(true, true);
  }

  QImage Shot() { return uitest::GrabWindow(W()); }

  // The whole frame shows, exactly in the teacher video's area.
  bool ShowsFrameInPlace() {
    QImage shot = Shot();
    QRectF frame = FrameIn(C().playerTea->GetDisplayPos());
    QRect control = Device(C().playerTea->GetPos());
    m_lastFace = Find(shot, control, IsFace);
    m_lastBody = Find(shot, control, IsBody);
    return m_lastFace.count > 200 && Near(m_lastFace.box, Part(frame, 122, 57, 198, 133)) &&
           Near(m_lastBody.box, Part(frame, 100, 140, 220, 240));
  }
  // The control shows the picture behind the video.
  bool ShowsNoFace() { return Find(Shot(), Device(C().playerTea->GetPos()), IsFace).count == 0; }
  std::string Where() {
    RECT a = C().playerTea->GetDisplayPos();
    QRectF frame = FrameIn(a);
    auto text = [](const QRectF& r) {
      return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    return "area " + std::to_string(a.left) + "," + std::to_string(a.top) + "-" + std::to_string(a.right) + "," +
           std::to_string(a.bottom) + " face seen " + text(m_lastFace.box) + " expected " +
           text(Part(frame, 122, 57, 198, 133)) + " body seen " + text(m_lastBody.box) + " expected " +
           text(Part(frame, 100, 140, 220, 240));
  }

  bool Click(CControlUI* control) {
    bool clicked = uitest::Click(control);
    uitest::PumpPending();
    return clicked;
  }

  testsupport::TempDataDir m_dir;
  std::unique_ptr<CSimProcess> m_sim;
  std::unique_ptr<CTeacherVideo> m_video;
  Found m_lastFace, m_lastBody;
};

TEST_F(TeacherVideoTest, ShowsTheStreamInItsAreaAndKeepsMoving) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  // The first picture may come before the watchdog's first look at the progress.
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_video->IsShown(); }, 5000));
  // The picture in its own shape, not stretched into the decoder's rounded-up buffer.
  const QRect painted = PaintedFrame(Shot(), Device(C().playerTea->GetDisplayPos()));
  const QRectF expected = FrameIn(C().playerTea->GetDisplayPos());
  EXPECT_NEAR(painted.width(), expected.width(), 2) << Where();
  EXPECT_NEAR(painted.height(), expected.height(), 2) << Where();
  // Moving shapes and the clock: every look differs from the one before.
  QRect inside = Device(C().playerTea->GetDisplayPos());
  QImage before = Shot().copy(inside);
  // Three seconds of frames, longer than a stall takes to give the picture up: while frames
  // come it is never given up for the one behind it.
  const std::uint64_t until = C().playerTea->FrameCount() + 45;
  for (int look = 0; C().playerTea->FrameCount() < until; ++look) {
    QImage now;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (now = Shot().copy(inside)) != before; }, 5000)) << "look " << look;
    ASSERT_TRUE(m_video->IsShown()) << "look " << look;
    before = now;
  }
}

// A live picture stays live: over a minute of class with every core busy the picture keeps
// changing and the camera's clock in it stays within 2 s of the wall clock. A player that
// queues what it cannot decode in time falls further behind with every second.
TEST_F(TeacherVideoTest, StaysLiveForAMinuteWithEveryCoreBusy) {
  using namespace std::chrono;
  CoreLoad load;
  // The desktop layout gives the picture the board's area: the time code reads sharp there.
  MsgPayload mode;
  mode.i0 = 3;
  Event(3, mode);
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  const QRect inside = Device(C().playerTea->GetDisplayPos());
  const QRectF frame = PaintedFrame(Shot(), inside);
  QImage before = Shot().copy(inside);
  int readings = 0;
  long worst = 0;
  const auto end = steady_clock::now() + seconds(60);
  while (steady_clock::now() < end) {
    QImage shot;
    // A picture that stands still for 2 s is behind by as much: a freeze fails here.
    ASSERT_TRUE(uitest::PumpUntil([&] { return (shot = Shot()).copy(inside) != before; }, 2000))
        << "the picture froze after " << readings << " clock readings";
    const std::uint32_t now = ClockNow();
    before = shot.copy(inside);
    std::optional<std::uint32_t> clock = ReadClock(shot, frame);
    if (!clock)
      continue;
    ++readings;
    // Both clocks are this machine's; the difference is how old the picture is.
    long behind = static_cast<std::int32_t>(now - *clock);
    ASSERT_GE(behind, -50) << "a clock from the future: the time code was misread";
    ASSERT_LT(behind, 2000) << "the picture is " << behind << " ms behind after " << readings << " readings";
    worst = std::max(worst, behind);
  }
  // At least one reading a second: the code is read, not skipped as blurred.
  EXPECT_GE(readings, 60);
  std::printf("clock readings %d, at most %ld ms behind\n", readings, worst);
}

// In class type 6 the picture is where it is in any class: in its own area, nothing of it at
// the screen's corner over the title and the page list.
TEST_F(TeacherVideoTest, InClassType6ItShowsInItsAreaAndNotAtTheCorner) {
  MsgPayload mode;
  mode.i0 = 6;
  Event(3, mode);
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  const double dpr = ScaleFactor();
  EXPECT_EQ(Find(Shot(), QRect(0, 0, static_cast<int>(160 * dpr), static_cast<int>(160 * dpr)), IsFace).count, 0);
}

// The tip under the line button, shown by the class timer, is over the video: its pixels stay
// while the video beneath them moves.
TEST_F(TeacherVideoTest, TheLineTipIsNotCoveredByTheVideo) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  // The class timer shows the tip from its 31st tick on.
  W().State().classTicks = 30;
  ASSERT_TRUE(uitest::PumpUntil([&] { return C().switchTip->IsVisible(); }));
  ASSERT_EQ(C().switchTip->GetText(), L"网络卡顿？试试切换线路");
  // The video control's whole area: the picture and the black beside it.
  const QRect video = Device(C().playerTea->GetPos());
  // The bubble's body: its picture leaves the arrow's sides, the rounded ends and a margin
  // below (partly) transparent.
  const RECT& at = C().switchTip->GetPos();
  const QRect tip = Device(RECT{at.left + 12, at.top + 12, at.right - 12, at.top + 26}) & video;
  ASSERT_GT(tip.width() * tip.height(), 100) << "the tip does not reach the video at this size";
  // Its white text shows there.
  EXPECT_GT(Find(Shot(), tip, [](QRgb p) { return qGray(p) > 200; }).count, 20);
  QImage before = Shot();
  for (int look = 0; look < 5; ++look) {
    QImage now;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (now = Shot()).copy(video) != before.copy(video); }, 5000))
        << "look " << look;
    EXPECT_EQ(now.copy(tip), before.copy(tip)) << "look " << look;
    before = now;
  }
}

TEST_F(TeacherVideoTest, ContractedDocumentsAndFullScreenHideItExpandAndEscapeBringItBack) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();

  Click(C().btnContractDoc);
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsNoFace(); }));
  Click(C().btnExpandDoc);
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();

  uitest::MouseMove(W(), uitest::CenterOf(C().whiteBoardUI));  // the button shows over the board
  uitest::PumpPending();
  ASSERT_TRUE(Click(C().btnFullScreen));
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsNoFace(); }));
  uitest::PressKey(W(), VK_ESCAPE);
  uitest::PumpPending();
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();
}

TEST_F(TeacherVideoTest, DesktopLayoutMovesItIntoTheBoardAreaAt16By9AndBackTwice) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  RECT column = C().playerTea->GetDisplayPos();
  for (int round = 0; round < 2; ++round) {
    MsgPayload mode;
    mode.i0 = 3;
    Event(3, mode);
    uitest::PumpPending();
    EXPECT_EQ(C().playerTea->GetParent(), C().wbParLayout);
    RECT area = C().playerTea->GetDisplayPos();
    EXPECT_NEAR(static_cast<double>(area.right - area.left) / (area.bottom - area.top), 16.0 / 9.0, 0.02);
    EXPECT_GT(area.right - area.left, column.right - column.left);
    EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << "round " << round << " " << Where();

    mode.i0 = 1;
    Event(3, mode);
    uitest::PumpPending();
    EXPECT_EQ(C().playerTea->GetParent(), C().teacherLayout);
    area = C().playerTea->GetDisplayPos();
    EXPECT_NEAR(static_cast<double>(area.right - area.left) / (area.bottom - area.top), 4.0 / 3.0, 0.02);
    EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << "round " << round << " " << Where();
  }
}

TEST_F(TeacherVideoTest, FollowsResizeAndMaximise) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  W().ResizeClient(1000, 640);
  uitest::PumpPending();
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();
  W().Dispatch(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  uitest::PumpPending();
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();
}

TEST_F(TeacherVideoTest, AStalledStreamShowsThePictureBehindAndComesBackWithTheFrames) {
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  // The camera freezes once its picture is on screen, however long the player took to start.
  httplib::Client simulator("127.0.0.1", m_sim->HttpPort());
  ASSERT_TRUE(simulator.Get("/video/hold?label=TEACHER&on=1"));
  // No frozen frame is left: the teacher's picture behind shows, once the player has used up
  // what it had received (a slow sanitized player may still hold many seconds of it).
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsNoFace(); }, kFirstFrameMs));
  EXPECT_FALSE(C().playerTea->IsShowingVideo());
  EXPECT_TRUE(uitest::PumpUntil([&] { return C().playerTea->GetBkImage() == L"teacher.jpg"; }));
  ASSERT_TRUE(simulator.Get("/video/hold?label=TEACHER&on=0"));
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();
}

// Each scale needs its own process: Qt reads the factor once.
TEST_F(TeacherVideoTest, FillsItsAreaAtTheScaleOfThisProcess) {
  if (!std::getenv("LUMORA_VIDEO_SCALE_RUN"))
    GTEST_SKIP() << "run by AtEveryScale with QT_SCALE_FACTOR set";
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  W().Dispatch(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  uitest::PumpPending();
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); })) << Where();
}

TEST(TeacherVideoScaleTest, FillsItsAreaAtEveryScale) {
  for (const char* factor : {"1", "1.25", "1.5", "2"}) {
    testsupport::ProcessSpec spec;
    spec.program = "/proc/self/exe";
    spec.args = {"--gtest_filter=TeacherVideoTest.FillsItsAreaAtTheScaleOfThisProcess"};
    spec.env = {{"QT_SCALE_FACTOR", factor}, {"LUMORA_VIDEO_SCALE_RUN", "1"}};
    testsupport::ChildProcess run(spec);
    std::optional<int> code = run.WaitExit(std::chrono::seconds(90));
    ASSERT_TRUE(code.has_value()) << factor;
    EXPECT_EQ(*code, 0) << "QT_SCALE_FACTOR=" << factor << "\n" << run.Stdout() << run.Stderr();
  }
}

// Wayland has no window to hand a player: the same pictures must reach the window there.
TEST_F(TeacherVideoTest, ShowsTheStreamOnThePlatformOfThisProcess) {
  if (!std::getenv("LUMORA_VIDEO_WAYLAND_RUN"))
    GTEST_SKIP() << "run by OnWayland under its own compositor";
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "wayland");
  // The compositor has configured the window's surface: the kiosk shell gives it the whole
  // screen. Being exposed is no sign of it: the headless compositor sends the window no frame
  // callbacks, and Qt takes a window without them for hidden 100 ms after its first frame, which
  // a loaded machine passes before the first look.
  ASSERT_TRUE(uitest::PumpUntil([] {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && window->size() == window->screen()->size())
        return true;
    return false;
  }));
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  QRect inside = Device(C().playerTea->GetDisplayPos());
  QImage before = Shot().copy(inside);
  QImage now;
  EXPECT_TRUE(uitest::PumpUntil([&] { return (now = Shot().copy(inside)) != before; })) << "the picture moves";
  // Windows and video need shared memory only: no GL driver, no LLVM.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    for (const char* name : {"_dri.so", "libLLVM", "libEGL_mesa", "libwayland-egl"})
      EXPECT_EQ(line.find(name), std::string::npos) << line;
}

TEST(TeacherVideoWaylandTest, OnWayland) {
  testsupport::WestonServer weston;
  if (!weston.Failure().empty())
    GTEST_SKIP() << "no Wayland compositor here: " << weston.Failure();
  testsupport::ProcessSpec spec;
  spec.program = "/proc/self/exe";
  spec.args = {"--gtest_filter=TeacherVideoTest.ShowsTheStreamOnThePlatformOfThisProcess"};
  spec.env = {{"QT_QPA_PLATFORM", "wayland"},
              {"WAYLAND_DISPLAY", weston.SocketPath()},
              {"DISPLAY", ""},
              {"LUMORA_VIDEO_WAYLAND_RUN", "1"}};
  testsupport::ChildProcess run(spec);
  std::optional<int> code = run.WaitExit(std::chrono::seconds(110));
  ASSERT_TRUE(code.has_value()) << run.Stdout() << run.Stderr();
  EXPECT_EQ(*code, 0) << run.Stdout() << run.Stderr() << "\nweston:\n" << weston.Output();
  EXPECT_NE(run.Stdout().find("[       OK ] TeacherVideoTest.ShowsTheStreamOnThePlatformOfThisProcess"),
            std::string::npos)
      << "ran, not skipped: " << run.Stdout();
  EXPECT_EQ(run.Stderr().find("does not support"), std::string::npos) << "nothing asked of Wayland that it refuses: "
                                                                        << run.Stderr();
}

std::atomic<int> g_starts{0};
void CountStarts(int, const char* tag, const char*) {
  if (std::string(tag) == "CTeacherVideo::Start")
    ++g_starts;
}

// Leaving while the stream plays: the player is not started again behind the leave (it
// would play on unseen, into a handle the next class gets again).
TEST_F(TeacherVideoTest, NothingPlaysAfterTheVideoIsGone) {
  CEngineLog::SetCallback(&CountStarts);
  g_starts = 0;
  Play();
  ASSERT_TRUE(uitest::PumpUntil([&] { return ShowsFrameInPlace(); }, kFirstFrameMs)) << Where();
  // Three seconds of pictures: longer than the pause before a stream is tried again.
  ASSERT_TRUE(uitest::PumpUntil([&] { return C().playerTea->FrameCount() >= 45; }));
  m_video.reset();
  CEngineLog::SetCallback(nullptr);
  EXPECT_EQ(g_starts.load(), 1);
  // The leave idles the view: the teacher's picture shows, not a frozen frame.
  EXPECT_TRUE(uitest::PumpUntil([&] { return ShowsNoFace(); }));
}

}  // namespace
