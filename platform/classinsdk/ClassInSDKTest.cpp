/*
 * Tests the SDK calls through what they leave behind: lines in the record file, codes passed to
 * the callback and the titles of visible windows. The fixture gives each test its own record file
 * and an unset code list, and closes the classroom afterwards. No event loop runs here, so the
 * fixture delivers Qt's deferred deletions itself.
 */
#include "ClassInSDK.h"

#include "TempDataDir.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;
using testsupport::TempDataDir;

QApplication& App() {
  // QApplication keeps references to argc and argv, so they have to live as long as the
  // application object, which is static as well.
  static int argc = 1;
  static char name[] = "classinsdk_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");  // real windows, no display needed
  static QApplication app(argc, argv);
  return app;
}

class ClassInSdkTest : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    setenv("CLASSINSDK_RECORD_FILE", RecordPath().c_str(), 1);
    unsetenv("CLASSINSDK_RESULT_CODES");
  }
  // The classroom is closed while the record file is still set. deleteLater normally waits for an
  // event loop, so pending deletions are delivered by hand and no window is carried into the next
  // test.
  void TearDown() override {
    closeClassroom(false);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    unsetenv("CLASSINSDK_RECORD_FILE");
  }

  std::string RecordPath() const { return (m_dir.Root() / "calls.jsonl").string(); }

  std::vector<json> Records() const {
    std::vector<json> out;
    std::istringstream in(testsupport::ReadFile(RecordPath()));
    // json::parse throws on a broken line, so reading the records also checks that every line is a
    // complete JSON value.
    for (std::string line; std::getline(in, line);)
      out.push_back(json::parse(line));
    return out;
  }

  static QStringList VisibleTitles() {
    // Clears windows already marked for deletion, so that the list holds only those that are
    // really still open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList titles;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible())
        titles << widget->windowTitle();
    return titles;
  }

  TempDataDir m_dir;
};

TEST_F(ClassInSdkTest, RecordsEveryCallWithItsArgumentsAsOneJsonLine) {
  SdkSettings settings;
  settings.langue = 2;
  settings.isRecordDesktop = true;
  settings.defaultSaveFilesPath = "/home/学生/存档";
  setting(&settings);
  // The largest 64-bit id, 18446744073709551615, fits neither a signed integer nor a double
  // exactly, so it shows that ids are recorded without narrowing.
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  openClassroom("ana", max, 2, 3, 5, nullptr);
  closeClassroom(true);
  setting(nullptr);

  auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], json::parse(R"({"call":"setting","langue":2,"cameraMode":0,"videoMode":0,"socketType":1,
    "isAdaptDpi":true,"isRecordSystemSound":false,"isRecordDesktop":true,"defaultSaveFilesPath":"/home/学生/存档"})"));
  EXPECT_EQ(records[1], (json{{"call", "openClassroom"}, {"account", "ana"}, {"schoolId", max},
                              {"courseId", 2}, {"lessonId", 3}, {"type", 5}}));
  EXPECT_EQ(records[2], json::parse(R"({"call":"closeClassroom","isShowEvalPage":true})"));
  EXPECT_EQ(records[3], json::parse(R"({"call":"setting","settings":null})"));
}

TEST_F(ClassInSdkTest, CallsBackFromAThreadOfItsOwnWithTheCodesTheEnvironmentSets) {
  struct Case {
    const char* codes;  // nullptr: unset
    std::vector<int32_t> expected;
  };
  // The unset case has to come first: it relies on SetUp having removed the variable, and the loop
  // never removes it again. The last case mixes blanks and a word that is no number, which must be
  // skipped.
  for (const Case& c : {Case{nullptr, {0}}, Case{"3,-7,0", {3, -7, 0}}, Case{" 12 ,x,4", {12, 4}}}) {
    SCOPED_TRACE(c.codes ? c.codes : "(unset)");
    if (c.codes)
      setenv("CLASSINSDK_RESULT_CODES", c.codes, 1);
    std::mutex mutex;
    std::vector<int32_t> received;
    bool otherThread = true;
    const auto caller = std::this_thread::get_id();
    openClassroom("ana", 1, 2, 3, 2, [&](int32_t code) {
      std::lock_guard lock(mutex);
      received.push_back(code);
      otherThread = otherThread && std::this_thread::get_id() != caller;
    });
    // The callback refers to locals of this loop, so the test waits until all expected codes have
    // arrived. The lock is released between polls to let the SDK's thread in.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
      std::lock_guard lock(mutex);
      return received.size() == c.expected.size();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, c.expected);
    EXPECT_TRUE(otherThread);
  }
}

TEST_F(ClassInSdkTest, ShowsOneTitledWindowForTheOpenClassroomAndClosesIt) {
  // Set but empty means that no codes are delivered; this test is about windows only.
  setenv("CLASSINSDK_RESULT_CODES", "", 1);
  openClassroom("ana", 1, 2, 3, 2, nullptr);
  EXPECT_EQ(VisibleTitles(), QStringList{"Classroom 2-3"});
  // Opened without closing the first classroom: a single title afterwards shows that the earlier
  // window was closed and not just covered.
  openClassroom("ana", 1, 4, 5, 2, nullptr);
  EXPECT_EQ(VisibleTitles(), QStringList{"Classroom 4-5"});
  closeClassroom(false);
  EXPECT_TRUE(VisibleTitles().isEmpty());
}

}  // namespace
