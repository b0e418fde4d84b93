/*
 * Exercises the support helpers themselves: the temporary data folder, the loopback HTTP server,
 * child processes, polling, text patterns and the PulseAudio setup. The tests use real processes,
 * sockets and environment variables, so they need the programs they name, such as /bin/sh and
 * /usr/bin/pactl.
 */
#include "ChildProcess.h"
#include "LoopbackHttpServer.h"
#include "PulseServer.h"
#include "TempDataDir.h"
#include "TextPattern.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {
namespace {

TEST(TempDataDir, PointsXdgFoldersIntoAFreshFolderAndRestoresThem) {
  const char* before = std::getenv("XDG_DATA_HOME");
  // The text is copied because the pointer from getenv may not survive the setenv calls that
  // TempDataDir makes. An unset variable and an empty one compare as equal in this test.
  std::string saved = before ? before : "";
  std::filesystem::path root;
  {
    TempDataDir dir;
    root = dir.Root();
    EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), dir.DataHome().string());
    EXPECT_TRUE(std::filesystem::is_empty(dir.DataHome()));
    // The folder "a" does not exist yet, so this also covers the creation of parents; the \r\n
    // shows that no line ending is translated.
    WriteFile(dir.DataHome() / "a" / "b.txt", "x\r\ny");
    EXPECT_EQ(ReadFile(dir.DataHome() / "a" / "b.txt"), "x\r\ny");
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  const char* after = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(after ? std::string(after) : std::string(), saved);
}

TEST(LoopbackHttpServer, ServesProgrammedHandlersOnAFreePort) {
  LoopbackHttpServer server;
  server.Server().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("hi " + req.get_param_value("who"), "text/plain");
  });
  server.Start();
  ASSERT_GT(server.Port(), 0);
  httplib::Client client("127.0.0.1", server.Port());
  auto res = client.Get("/hello?who=lumora");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "hi lumora");
  EXPECT_EQ(server.Url("/x"), "http://127.0.0.1:" + std::to_string(server.Port()) + "/x");
}

TEST(ChildProcess, CapturesOutputExitCodeAndEnvironment) {
  // The shell itself expands LUMORA_X, so "out 42" proves that the variable from the spec reached
  // the child.
  auto result = RunProcess({"/bin/sh", {"-c", "echo out $LUMORA_X; echo err >&2; exit 3"}, {{"LUMORA_X", "42"}}, {}});
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, "out 42\n");
  EXPECT_EQ(result.err, "err\n");
}

TEST(ChildProcess, TimesOutAndReportsSignals) {
  auto result = RunProcess({"/bin/sleep", {"30"}, {}, {}}, std::chrono::milliseconds(200));
  EXPECT_TRUE(result.timedOut);
  // A death by signal is reported as 128 plus its number, here 137 for SIGKILL after the timeout.
  EXPECT_EQ(result.exitCode, 128 + 9);

  // exec puts sleep in the shell's own process, so the signal hits sleep directly and no
  // grandchild is left behind.
  ChildProcess child({"/bin/sh", {"-c", "echo ready; exec sleep 30"}, {}, {}});
  ASSERT_TRUE(child.WaitForOutput("ready", std::chrono::seconds(20)));
  child.Signal(15);
  EXPECT_EQ(child.WaitExit(std::chrono::seconds(20)), 128 + 15);
  EXPECT_THROW(ChildProcess({"/nonexistent/program", {}, {}, {}}), std::runtime_error);
}

TEST(WaitUntil, ReturnsFalseAtTheDeadline) {
  int calls = 0;
  EXPECT_FALSE(WaitUntil([&] { return ++calls < 0; }, std::chrono::milliseconds(20)));
  // Holds even on a stalled machine: WaitUntil tests the condition once more after it sees the
  // deadline pass, so there are at least two calls.
  EXPECT_GT(calls, 1);
  EXPECT_TRUE(WaitUntil([] { return true; }));
}

TEST(TextPattern, MatchesTheWholeTextFindsAPartAndGivesItsGroups) {
  TextPattern ports(R"(http=(\d+) room=(\d+))");
  EXPECT_TRUE(ports.Matches("http=80 room=81"));
  EXPECT_FALSE(ports.Matches("ports: http=80 room=81\n"));
  EXPECT_TRUE(ports.Finds("ports: http=80 room=81\n"));
  EXPECT_EQ(ports.Groups("ports: http=80 room=81\n"), (std::vector<std::string>{"http=80 room=81", "80", "81"}));
  EXPECT_TRUE(ports.Groups("no ports").empty());
  EXPECT_THROW(TextPattern("(unclosed"), std::runtime_error);
}

TEST(PulseServer, ServerIsReachable) {
  // Has to run first, since it may set PULSE_SERVER, which the pactl below inherits.
  EXPECT_EQ(EnsurePulseServer(), "");
  EXPECT_EQ(RunProcess({"/usr/bin/pactl", {"info"}, {}, {}}).exitCode, 0);
}

}  // namespace
}  // namespace testsupport
