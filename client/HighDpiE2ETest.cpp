// The classroom window on a real X server whose desktop asks for a scale through Xft.dpi, as
// desktops do: the window keeps its layout at every scale, at the scale's size in pixels, and
// its pictures come from the double-resolution skin where a screen scales.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "SnapshotFolder.h"
#include "TempDataDir.h"
#include "WaitUntil.h"

#include <QGuiApplication>
#include <QImage>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

// A private X server large enough for the window at twice its size; it keeps the resources
// set on it when its last client leaves.
class CXServer {
public:
  CXServer()
      : m_process(ProcessSpec{"/usr/bin/Xvfb",
                              {"-displayfd", "1", "-screen", "0", "2000x1500x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"},
                              {},
                              {}}) {
    if (!WaitUntil([this] { return m_process.Stdout().find('\n') != std::string::npos; }))
      throw std::runtime_error("Xvfb did not start");
    m_display = ":" + m_process.Stdout().substr(0, m_process.Stdout().find('\n'));
  }
  const std::string& Display() const { return m_display; }

  // What `xrdb -merge` leaves on the root window and Qt reads at start.
  void SetXftDpi(int dpi) {
    xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(resources.size()), resources.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
  }

private:
  ChildProcess m_process;
  std::string m_display;
};

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// The classroom window of a class that waits for its teacher (nothing moves), as shown on a
// desktop at `dpi`.
QImage ClassroomPicture(CXServer& x, int dpi, const PrivateProgramFolder& program) {
  x.SetXftDpi(dpi);
  TempDataDir home;
  CSimProcess sim("empty.json", home.Root() / "actions.jsonl");
  fs::path deploy = home.Root() / "deploy.ini";
  WriteFile(deploy, sim.DeploySettings());
  SnapshotFolder shots(home.Root() / "shots");
  ProcessSpec spec;
  spec.program = program.Program().string();
  spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
  spec.env = {{"QT_QPA_PLATFORM", "xcb"},         {"DISPLAY", x.Display()},
              {"WAYLAND_DISPLAY", ""},            {"QT_SCALE_FACTOR", ""},
              {"QT_SCREEN_SCALE_FACTORS", ""},    {"QT_AUTO_SCREEN_SCALE_FACTOR", ""},
              {"LUMORA_DEPLOY", deploy.string()}, {"LUMORA_SNAPSHOT_DIR", shots.Folder().string()},
              {"LUMORA_SNAPSHOT_SECONDS", "1"}};
  ChildProcess lumora(spec);
  fs::path log = home.DataHome() / "LumoraStu" / "LumoraStu.log";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(log).find("room 1001 entered") != std::string::npos; }))
      << ReadFile(log);
  // A picture begun after the room was entered: the one after the next.
  int taken = shots.Count();
  fs::path shot = shots.Picture(taken + 2);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(shot); })) << lumora.Stderr();
  // Written whole before the next one starts.
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(shots.Picture(taken + 3)); })) << lumora.Stderr();
  lumora.Signal(SIGINT);
  EXPECT_TRUE(lumora.WaitExit(std::chrono::seconds(30)).has_value());
  App();
  return QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
}

// Share of 8x8 blocks whose average colour differs by more than a text's anti-aliasing does.
double DifferentBlocks(const QImage& a, const QImage& b) {
  const int block = 8;
  int blocks = 0;
  int different = 0;
  for (int by = 0; by + block <= a.height(); by += block) {
    for (int bx = 0; bx + block <= a.width(); bx += block) {
      int sum[2][3] = {};
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          const QImage* images[2] = {&a, &b};
          for (int i = 0; i < 2; ++i) {
            QRgb p = images[i]->pixel(x, y);
            sum[i][0] += qRed(p);
            sum[i][1] += qGreen(p);
            sum[i][2] += qBlue(p);
          }
        }
      }
      int worst = 0;
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]) / (block * block));
      ++blocks;
      different += worst > 24;
    }
  }
  return blocks ? static_cast<double>(different) / blocks : 1.0;
}

// Aligned 2x2 squares holding more than one colour: a picture stretched from half the pixels
// is made of squares of one colour each, one drawn for the pixels has detail inside them.
int SquaresWithDetail(const QImage& image, const QRect& area) {
  int squares = 0;
  for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
    for (int x = area.left(); x + 1 <= area.right(); x += 2) {
      QRgb p = image.pixel(x, y);
      squares += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
    }
  }
  return squares;
}

TEST(HighDpiE2ETest, TheWindowKeepsItsLayoutAtEveryDesktopScale) {
  CXServer x;
  PrivateProgramFolder program;
  QImage plain = ClassroomPicture(x, 96, program);
  ASSERT_EQ(plain.size(), QSize(kLogicalWidth, kLogicalHeight));
  for (int dpi : {120, 144, 192}) {
    double scale = dpi / 96.0;
    SCOPED_TRACE("Xft.dpi " + std::to_string(dpi));
    QImage scaled = ClassroomPicture(x, dpi, program);
    EXPECT_EQ(scaled.size(), QSize(static_cast<int>(std::ceil(kLogicalWidth * scale)),
                                   static_cast<int>(std::ceil(kLogicalHeight * scale))))
        << "the window opens at the desktop's scale, fractions kept";
    QImage back = scaled.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double different = DifferentBlocks(plain, back);
    EXPECT_LT(different, 0.03) << "the same layout, scaled";
    std::printf("Xft.dpi %d: %.4f of the blocks differ\n", dpi, different);
  }
}

TEST(HighDpiE2ETest, PicturesAreSharpAtTwiceTheSize) {
  CXServer x;
  PrivateProgramFolder program;
  QImage sharp = ClassroomPicture(x, 192, program);
  ASSERT_EQ(sharp.size(), QSize(2 * kLogicalWidth, 2 * kLogicalHeight));

  // The same window with the skin's single-resolution pictures only, scaled up by Qt.
  PrivateProgramFolder single;
  fs::remove(single.Root() / "DlgRes");
  fs::copy(BinDir() / "DlgRes", single.Root() / "DlgRes", fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(single.Root() / "DlgRes"))
    if (entry.path().stem().string().find("@2x") != std::string::npos)
      fs::remove(entry.path());
  QImage blurred = ClassroomPicture(x, 192, single);
  ASSERT_EQ(blurred.size(), sharp.size());

  // The title bar's icon buttons (right side, no text there): drawn for the pixels they
  // get, not stretched.
  QRect icons(2 * 560, 0, 2 * 240, 2 * 48);
  int detail = SquaresWithDetail(sharp, icons);
  int stretched = SquaresWithDetail(blurred, icons);
  std::printf("2x2 squares with detail: %d sharp, %d stretched\n", detail, stretched);
  EXPECT_GT(detail, 200);
  EXPECT_GT(detail, 4 * stretched);
  QImage down = sharp.scaled(QSize(kLogicalWidth, kLogicalHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage plain = ClassroomPicture(x, 96, program);
  EXPECT_LT(DifferentBlocks(plain, down), 0.03) << "the sharp window is the plain one, scaled";
}

}  // namespace
