/*
 * Drives the log through real files in temporary folders and compares what it wrote with text
 * patterns. The fixture supplies a path and reads the file back, which works while a log is still
 * open because each entry is flushed. Tests of the debug output set or clear the environment
 * variable before creating the log and capture standard error around it. The final test uses the
 * process-wide log through its two callback functions.
 */
#include "CLogFile.h"

#include "TempDataDir.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::TextPattern;
using testsupport::WriteFile;

namespace {

// Matches the start banner only; the end banner has different words and is spelled out where it is
// needed.
const std::string kBanner = R"(\*{20}日志开始\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\*{24}\r\n)";
const std::string kStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";

class LogFileTest : public ::testing::Test {
protected:
  std::string Path() const { return (m_dir.Root() / "LumoraStu.log").string(); }
  std::string Content() const { return ReadFile(Path()); }

  TempDataDir m_dir;
};

TEST_F(LogFileTest, WritesBannersAndTheThreeLineFormats) {
  // Has to precede the construction of the log, which reads the variable once.
  setenv("LUMORA_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  {
    // The inner scope destroys the log, so the end banner is in the file before the content is
    // compared.
    CLogFile log(Path());
    log.Write(1, "CData::ParseWebParames", "start %s", "x");
    log.Write(2, "CData::LoginClass", "parames invalid!");
    // Set right before the call, since Write picks up errno on entry. The call resets it to 0, so
    // the next level 3 entry has no LastError part.
    errno = EACCES;
    log.Write(3, "WinMain", "failed %d", 7);
    EXPECT_EQ(errno, 0);
    log.Write(3, "WinMain", "no error");
    // Level 7 has no file format: the pattern below has no line for it, while the captured
    // standard error must contain it.
    log.Write(7, "Other", "only for the debugger");
  }
  std::string err = testing::internal::GetCapturedStderr();
  std::string tid = "\\[\\d+\\]";
  TextPattern expected(kBanner +
                      kStamp + " " + tid + "CData::ParseWebParames:\t\tstart x\r\n" +
                      kStamp + " warning>>> " + tid + "CData::LoginClass:\t\tparames invalid!\r\n" +
                      kStamp + " Error>>>>> " + tid + "WinMain:\t\tfailed 7 LastError info: Permission denied\r\n" +
                      kStamp + " Error>>>>> " + tid + "WinMain:\t\tno error \r\n" +
                      R"(\*{20}日志结束\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\*{24}\r\n)");
  EXPECT_TRUE(expected.Matches(Content())) << Content();
  EXPECT_NE(err.find("warning >>>parames invalid!\r\n"), std::string::npos) << err;
  // The message comes last because WriteEntry sends the prefix and the error text first, with
  // nothing between them.
  EXPECT_NE(err.find("Error >>>>>Permission deniedfailed 7\r\n"), std::string::npos) << err;
  EXPECT_NE(err.find("only for the debugger\r\n"), std::string::npos) << err;
  unsetenv("LUMORA_DEBUG_OUTPUT");
}

// A terminal that started the client is no debugger: it hears nothing unless asked.
TEST_F(LogFileTest, TheDebuggerOutputIsSilentUnlessAskedFor) {
  // The variable may be inherited from the environment of the test run.
  unsetenv("LUMORA_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  {
    CLogFile log(Path());
    log.Write(1, "F", "information");
    log.Write(2, "F", "warning");
    log.Write(3, "F", "error");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(Content().find("error"), std::string::npos);
}

TEST_F(LogFileTest, SizeIsCheckedAtOpen) {
  struct Case {
    std::size_t size;
    bool truncated;
  };
  // The two sizes lie on either side of the limit: 1048576 bytes are kept, one more restarts the
  // file.
  for (Case c : {Case{1048577, true}, Case{1048576, false}}) {
    SCOPED_TRACE(c.size);
    WriteFile(Path(), std::string(c.size, 'x'));
    { CLogFile log(Path()); }
    std::string content = Content();
    if (c.truncated) {
      EXPECT_TRUE(TextPattern("^" + kBanner).Finds(content));
      // Each banner takes 77 bytes (20 stars, 12 bytes of words, 19 of time, 24 stars, CR LF), so
      // a restarted file holds 154.
      EXPECT_LT(content.size(), 200u);
    } else {
      EXPECT_EQ(content.substr(0, c.size), std::string(c.size, 'x'));
      EXPECT_TRUE(TextPattern("^" + kBanner).Finds(content.substr(c.size)));
    }
  }
}

TEST_F(LogFileTest, MessageLimitIs2047Bytes) {
  CLogFile log(Path());
  // The 2048-byte buffer includes the terminator, so 2047 characters are the longest that fit. The
  // next two messages, one too long and one empty, must leave no trace.
  log.Write(1, "F", "%s", std::string(2047, 'a').c_str());
  log.Write(1, "F", "%s", std::string(2048, 'b').c_str());
  log.Write(1, "F", "%s", "");
  std::string content = Content();
  EXPECT_NE(content.find(std::string(2047, 'a') + "\r\n"), std::string::npos);
  EXPECT_EQ(content.find('b'), std::string::npos);
  // The log is still open, so there is no end banner to count.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);  // banner + one entry
}

TEST_F(LogFileTest, EntriesFromManyThreadsStayWhole) {
  CLogFile log(Path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i)
        log.Write(1, "Worker::Run", "thread %d entry %d %s", t, i, std::string(100, char('a' + t)).c_str());
    });
  for (auto& thread : threads)
    thread.join();
  std::string content = Content();
  // The back reference demands the same letter 100 times, so text mixed in from another thread
  // breaks the match. The pattern ends at CR because the loop below cuts each line before its LF.
  TextPattern line(kStamp + R"( \[\d+\]Worker::Run:\t\tthread (\d) entry \d+ ([a-d])\2{99}\r)");
  std::size_t lines = 0;
  // Skips the start banner, which does not fit the entry pattern.
  std::size_t start = content.find('\n') + 1;
  for (std::size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
    ASSERT_TRUE(line.Matches(content.substr(start, end - start))) << content.substr(start, end - start);
  // Four threads with 200 entries each.
  EXPECT_EQ(lines, 800u);
}

TEST_F(LogFileTest, UnopenableFileLeavesASilentLog) {
  // Opening a file for appending creates the file but not its folder, so this open fails.
  CLogFile log((m_dir.Root() / "missing" / "LumoraStu.log").string());
  EXPECT_FALSE(log.IsOpen());
  testing::internal::CaptureStderr();
  errno = EACCES;
  log.Write(3, "F", "lost");
  // A dropped entry restores errno even at level 3; only a written one clears it.
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The process-wide log lives in the data folder of $XDG_DATA_HOME.
TEST(TheLogTest, EngineTextIsNeverAFormat) {
  TempDataDir dir;
  // Must exist before the first LogCallback, because TheLog opens its file on that call and fopen
  // creates no folders.
  std::filesystem::create_directories(dir.DataHome() / "LumoraStu");
  // Used as a format, these specifiers would ask for arguments that were not passed; the text must
  // arrive unchanged.
  LogCallback(1, "Aulix::Room", "100% done %s %d %n");
  DuilibExceptFunc(L"控件 %s 异常");
  std::string content = ReadFile(dir.DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_NE(content.find("]Aulix::Room:\t\t100% done %s %d %n\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find(" warning>>> "), std::string::npos);
  EXPECT_NE(content.find("]DuilibExceptFunc:\t\t控件 %s 异常\r\n"), std::string::npos) << content;
}

}  // namespace
