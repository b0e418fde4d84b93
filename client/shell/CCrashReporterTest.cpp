/*
 * Starts a separate program, crash_child, that crashes in a chosen way, then inspects the report
 * it leaves behind. Each test builds the command line with Child from a dump folder and a mode
 * word, runs it, and collects reports by file name through Dumps. The crash takes place in another
 * process, so the test runner survives it and can check the exit code as well as the report text.
 */
#include "ChildProcess.h"
#include "TempDataDir.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

using testsupport::BinDir;
using testsupport::ProcessSpec;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::TempDataDir;
using testsupport::TextPattern;

namespace fs = std::filesystem;

namespace {

const fs::path kChild = BinDir().parent_path() / "tests-bin" / "crash_child";

ProcessSpec Child(const fs::path& dumpFolder, const char* mode) {
  ProcessSpec spec;
  spec.program = kChild.string();
  spec.args = {dumpFolder.string(), mode};
  return spec;
}

// A folder that cannot be opened gives an empty list: the error_code overload yields an end
// iterator instead of throwing. A missing report therefore shows up as a failed count in the
// caller.
std::vector<fs::path> Dumps(const fs::path& folder, const TextPattern& name) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (name.Matches(entry.path().filename().string()))
      found.push_back(entry.path());
  return found;
}

TEST(CrashReporterTest, EveryCrashLeavesOneReportAndExitCodeZero) {
  struct Case {
    const char* mode;
    const char* signal;
    const char* frame;
  };
  for (Case c : {Case{"worker-segv", "signal: 11 (SEGV)", "CrashWithNullWrite"},
                 Case{"worker-overflow", "signal: 11 (SEGV)", "Recurse"},
                 Case{"main-abort", "signal: 6 (ABRT)", "abort"},
                 Case{"fpe", "signal: 8 (FPE)", "DivideByZero"}}) {
    SCOPED_TRACE(c.mode);
    TempDataDir dir;
    fs::path dumps = dir.Root() / "crashDumps";
    auto result = RunProcess(Child(dumps, c.mode));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    auto files = Dumps(dumps, TextPattern(R"(\d{14}\.dmp)"));
    // An assertion that ends the test, because files[0] below needs an element.
    ASSERT_EQ(files.size(), 1u);
    std::string report = ReadFile(files[0]);
    EXPECT_NE(report.find(c.signal), std::string::npos) << report;
    EXPECT_NE(report.find("fault address: 0x"), std::string::npos);
    EXPECT_NE(report.find("rip: 0x"), std::string::npos);
    auto backtrace = report.find("backtrace:\n");
    auto maps = report.find("memory maps:\n");
    // A missing backtrace heading gives npos, the largest value, and fails here. If only the maps
    // heading is missing, this passes, but the "[stack]" search then starts at npos and finds
    // nothing.
    ASSERT_LT(backtrace, maps);
    // The search is limited to the text between the two headings, so a match in the memory maps
    // does not count as a stack frame.
    EXPECT_NE(report.substr(backtrace, maps - backtrace).find(c.frame), std::string::npos) << report;
    EXPECT_NE(report.find("[stack]", maps), std::string::npos);
  }
}

TEST(CrashReporterTest, NullWriteNamesTheFaultAddress) {
  TempDataDir dir;
  auto result = RunProcess(Child(dir.Root() / "d", "worker-segv"));
  ASSERT_EQ(result.exitCode, 0);
  auto files = Dumps(dir.Root() / "d", TextPattern(R"(.*\.dmp)"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(ReadFile(files[0]).find("fault address: 0x0000000000000000\n"), std::string::npos);
}

TEST(CrashReporterTest, MissingDumpFolderPutsTheReportBesideTheProgram) {
  TempDataDir dir;
  TextPattern name(R"(crash_child\.\d{14}\.dmp)");
  // The program folder outlives a test run and may hold older reports, so only paths that were not
  // there before the child ran are counted.
  auto before = Dumps(kChild.parent_path(), name);
  auto result = RunProcess(Child(dir.Root() / "gone", "folder-gone"));
  EXPECT_EQ(result.exitCode, 0);
  auto after = Dumps(kChild.parent_path(), name);
  std::vector<fs::path> added;
  for (const auto& path : after)
    if (std::find(before.begin(), before.end(), path) == before.end())
      added.push_back(path);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_NE(ReadFile(added[0]).find("signal: 11"), std::string::npos);
  for (const auto& path : added)
    fs::remove(path);
  EXPECT_FALSE(fs::exists(dir.Root() / "gone"));
}

}  // namespace
