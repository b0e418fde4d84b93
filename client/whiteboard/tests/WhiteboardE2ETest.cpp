// The teacher's pages and shapes reach the student's window: lumora-sim plays a short
// lesson, lumora shows it, and the window's own screenshots are checked at a few spots.
#include "CSimProcess.h"
#include "ChildProcess.h"
#include "PrivateProgramFolder.h"
#include "TempDataDir.h"
#include "WaitUntil.h"
#include "WhiteboardTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Where the skin puts the document list's entries and the whiteboard's area (window pixels).
constexpr long kListLeft = 8, kListRight = 148, kListTop = 92;
constexpr RECT kBoardArea{156, 56, 512, 530};
constexpr std::uint32_t kSelected = 0xE36C09;

QImage LatestShot(const fs::path& folder) {
  std::vector<fs::path> shots;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    shots.push_back(entry.path());
  std::sort(shots.rbegin(), shots.rend());
  for (const fs::path& shot : shots) {  // the newest may still be being written
    QImage image(QString::fromStdString(shot.string()));
    if (!image.isNull())
      return image;
  }
  return {};
}

// The list entry framed as the current page, or nothing.
std::optional<int> SelectedEntry(const QImage& shot) {
  for (int y = kListTop; y < shot.height(); ++y)
    for (int x = kListLeft; x < kListRight; ++x)
      if (wbtest::IsColor(shot, x, y, kSelected))
        return static_cast<int>((y - kListTop) / 67);
  return std::nullopt;
}

int BoardPixels(const QImage& shot, std::uint32_t rgb) { return wbtest::CountColor(shot, kBoardArea, rgb); }

class WhiteboardE2ETest : public ::testing::Test {
protected:
  void SetUp() override {
    sim = std::make_unique<CSimProcess>("test-whiteboard.json", home.Root() / "record.jsonl");
    std::string http = "http://127.0.0.1:" + std::to_string(sim->HttpPort());
    WriteFile(home.Root() / "deploy.ini", "[Env0]\nRoom=" + sim->RoomAddresses() + "\nClassCtrl=" + http +
                                              "/set/set.xml\nAccount=" + http + "\n");
    ProcessSpec spec;
    spec.program = program.Program().string();
    spec.args = {"LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"};
    spec.env = {{"QT_QPA_PLATFORM", "offscreen"},
                {"LUMORA_DEPLOY", (home.Root() / "deploy.ini").string()},
                {"LUMORA_SNAPSHOT_DIR", shots.string()},
                {"LUMORA_SNAPSHOT_SECONDS", "1"}};
    lumora = std::make_unique<ChildProcess>(spec);
  }

  // Waits for a screenshot that satisfies `check`; the last one seen is kept for messages.
  bool WaitForShot(const std::function<bool(const QImage&)>& check) {
    return WaitUntil(
        [&] {
          last = LatestShot(shots);
          return !last.isNull() && check(last);
        },
        std::chrono::seconds(60), std::chrono::milliseconds(200));
  }

  TempDataDir home;
  PrivateProgramFolder program;
  fs::path shots = home.Root() / "shots";
  std::unique_ptr<CSimProcess> sim;
  std::unique_ptr<ChildProcess> lumora;
  QImage last;
};

}  // namespace

TEST_F(WhiteboardE2ETest, TeachersPagesShapesAndPageTurnsReachTheWindow) {
  // Page 1 with a thick red frame and a red arrow, first entry of the list current.
  ASSERT_TRUE(WaitForShot([](const QImage& shot) {
    return BoardPixels(shot, 0xFF0000) > 500 && SelectedEntry(shot) == 0;
  })) << "red " << BoardPixels(last, 0xFF0000) << " entry " << SelectedEntry(last).value_or(-1);

  // The teacher turns to page 3: its blue circle and text, none of page 1's shapes, and
  // the list's frame moves to the third entry.
  ASSERT_TRUE(WaitForShot([](const QImage& shot) {
    return BoardPixels(shot, 0x0000FF) > 500 && BoardPixels(shot, 0xFF0000) == 0 && SelectedEntry(shot) == 2;
  })) << "blue " << BoardPixels(last, 0x0000FF) << " red " << BoardPixels(last, 0xFF0000) << " entry "
      << SelectedEntry(last).value_or(-1);

  // A page that is no picture shows the error picture (its red-orange sign).
  ASSERT_TRUE(WaitForShot([](const QImage& shot) {
    return BoardPixels(shot, 0xF04A45) > 200 && BoardPixels(shot, 0x0000FF) == 0;
  })) << "error sign " << BoardPixels(last, 0xF04A45);
  EXPECT_FALSE(lumora->WaitExit(std::chrono::milliseconds(0)).has_value()) << lumora->Stderr();
}
