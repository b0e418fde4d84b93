// CData is one per process; CTest runs every case here in a process of its own.
#include "AppPaths.h"
#include "CData.h"
#include "CDocServerList.h"
#include "CMessageQueue.h"
#include "FakeEngine.h"
#include "LoopbackHttpServer.h"
#include "TempDataDir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;
using testsupport::TempDataDir;
namespace fs = std::filesystem;

namespace {

// A session logged into the fake engine, whose room passes on the list it is handed.
class DocServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(GetDataFolder());
    // A promise takes one value: a second hand-over within a case would throw on the speed test's
    // thread.
    FakeEngine::Get().room.onDocServers = [this](const std::vector<DocServerRecord>& servers) {
      m_handed.set_value(servers);
    };
    m_window.SetVisible(true);
    CData::Instance().SetWindow(m_window.Handle());
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=7&p=a|b|42|Li|e"));
    // The hand-over goes to whatever room the session has; were it not the fake one, Handed would
    // wait its full 120 s for nothing.
    ASSERT_EQ(CData::Instance().GetRoom(), &FakeEngine::Get().room);
  }

  // The list the speed test handed to the room; none when it never came.
  std::optional<std::vector<DocServerRecord>> Handed() {
    // A promise gives out its future once, so a case may call this only once.
    auto future = m_handed.get_future();
    if (future.wait_for(120s) != std::future_status::ready)
      return std::nullopt;
    return future.get();
  }

  // Declared first, so it exists before the window and the promise and is destroyed after them.
  TempDataDir m_data;
  CMessageQueue m_window;
  std::promise<std::vector<DocServerRecord>> m_handed;
};

// Goes through CData instead of the list, so the session has to pass on both the result of the add
// and the merged entry.
TEST_F(DocServerTest, AServerAnnouncedTwiceKeepsOneEntryWithTheNewerRate) {
  CData& data = CData::Instance();
  EXPECT_TRUE(data.AddDocServer({"10.0.0.1", 80, 5}));
  EXPECT_TRUE(data.AddDocServer({"10.0.0.1", 81, 6}));
  EXPECT_TRUE(data.AddDocServer({"10.0.0.2", 80, 7}));
  EXPECT_FALSE(data.AddDocServer({"10.0.0.1", 80, 9}));
  auto servers = data.GetDocServers();
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0].host, "10.0.0.1");
  EXPECT_EQ(servers[0].port, 80);
  EXPECT_EQ(servers[0].rate, 9);
  EXPECT_EQ(servers[1].rate, 6);
  EXPECT_EQ(servers[2].rate, 7);
}

// A socket that listens (the kernel completes connections) but never answers.
class SilentServer {
public:
  SilentServer() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_fd, 4);
    socklen_t length = sizeof address;
    // Port 0 let the kernel choose a free port; this reads back which one it took.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~SilentServer() { close(m_fd); }
  std::uint16_t Port() const { return m_port; }
  // A connection the client made, or -1 when none came within `timeoutMs`.
  int Accept(int timeoutMs) {
    // A time-out (0) and an error (-1) of poll both give -1. With a connection waiting, accept
    // returns at once; the caller owns the descriptor and must close it.
    pollfd waiting{m_fd, POLLIN, 0};
    return poll(&waiting, 1, timeoutMs) == 1 ? accept(m_fd, nullptr, nullptr) : -1;
  }

private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// The listener is closed again when the probe goes out of scope, which leaves a port that refuses
// connections.
int ClosedPort() {
  SilentServer probe;
  return probe.Port();
}

TEST_F(DocServerTest, TheRoomReceivesTheMeasuredListWithSilentServersMarked) {
  LoopbackHttpServer server;
  std::string query;
  server.Server().Get("/test.ashx", [&](const httplib::Request& req, httplib::Response& res) {
    query = req.get_param_value("Size");
    res.set_content(std::string(10240, 'x'), "application/octet-stream");
  });
  server.Start();
  LoopbackHttpServer notFound;  // answers 404 to everything: any status is an answer
  notFound.Start();
  SilentServer silent;

  CData& data = CData::Instance();
  data.AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(server.Port()), 77});
  data.AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(ClosedPort()), 77});
  data.AddDocServer({"127.0.0.1", silent.Port(), 77});
  // Begins at 1000000 where the others begin at 77, so each expected rate below shows a value that
  // the test wrote.
  data.AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(notFound.Port()), 1000000});
  data.StartDocServerTest();

  auto servers = Handed();
  ASSERT_TRUE(servers);
  ASSERT_EQ(servers->size(), 4u);
  EXPECT_EQ(query, "10240");
  EXPECT_GE((*servers)[0].rate, 0);
  EXPECT_LT((*servers)[0].rate, 10000);
  EXPECT_EQ((*servers)[1].rate, 1000000);
  // The kernel accepts the connection but no status line ever comes: the request times out after
  // 10 s, the status stays 0, and the no-answer rate is stored.
  EXPECT_EQ((*servers)[2].rate, 1000000);
  EXPECT_LT((*servers)[3].rate, 10000);
  EXPECT_EQ((*servers)[3].port, notFound.Port());
  EXPECT_EQ(data.GetDocServers()[2].rate, 1000000);  // the rates stay in the session's list
}

// Holds the room inside its hand-over and shows that Logout blocks until the room returns.
TEST_F(DocServerTest, LogoutWaitsUntilTheRoomHasTakenTheList) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Replaces the fixture's handler, so m_handed stays unset in this case. Setting `entered` tells
  // the case that the speed test's thread is now inside the room.
  FakeEngine::Get().room.onDocServers = [&](const std::vector<DocServerRecord>&) {
    entered.set_value();
    released.wait();
  };
  // No server was added, so there is nothing to measure and the hand-over comes at once.
  CData::Instance().StartDocServerTest();
  ASSERT_EQ(entered.get_future().wait_for(120s), std::future_status::ready);

  // Logout is expected to block, so it needs a thread of its own; called here, it would never let
  // the case reach the release below.
  auto logout = std::async(std::launch::async, [] { CData::Instance().Logout(); });
  // The session may not end while the speed test is still inside it.
  EXPECT_EQ(logout.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(FakeEngine::Get().logouts, 0);
  release.set_value();
  ASSERT_EQ(logout.wait_for(120s), std::future_status::ready);
  EXPECT_EQ(FakeEngine::Get().logouts, 1);
}

// True when the peer closes `fd` within `timeoutMs`; what it sends before is read and dropped.
bool ClosedWithin(int fd, int timeoutMs) {
  // One fixed deadline for all rounds: a peer that keeps sending small pieces cannot stretch the
  // wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    // The remaining time is checked before the poll, because a negative time-out would make poll
    // wait without end.
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) != 1)
      return false;
    char bytes[512];
    ssize_t got = recv(fd, bytes, sizeof bytes, 0);
    // 0 is an orderly close by the peer; -1 is an error such as a reset and does not count as a
    // close.
    if (got <= 0)
      return got == 0;
  }
}

TEST(DocServerSpeedTest, ANewerListStopsTheTestOfTheOlderOneWhichHandsNothingOver) {
  SilentServer silent;
  auto older = std::make_shared<CDocServerList>();
  older->AddDocServer({"127.0.0.1", silent.Port(), 77});
  std::atomic<int> olderHanded{0};
  StartDocServerTest(older, [&](const std::vector<DocServerRecord>&) { ++olderHanded; });
  // The older test must be connected before the newer one starts. Replaced any earlier, it might
  // never open the connection whose closing is watched below.
  int connection = silent.Accept(60000);
  ASSERT_GE(connection, 0) << "the older test never reached its server";

  auto newer = std::make_shared<CDocServerList>();
  // A closed port refuses at once, so the newer test ends quickly and the wait below is not spent
  // on its own server.
  newer->AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(ClosedPort()), 77});
  std::promise<std::vector<DocServerRecord>> handed;
  StartDocServerTest(newer, [&](const std::vector<DocServerRecord>& servers) { handed.set_value(servers); });
  auto future = handed.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(future.get().at(0).rate, 1000000);
  // The older test gives its silent server up well before its 10-s time-out.
  EXPECT_TRUE(ClosedWithin(connection, 8000)) << "the older test still waits for its silent server";
  close(connection);
  EXPECT_EQ(olderHanded.load(), 0);
}

// The loop over the servers ends at index 0, yet the hand-over still runs, so the room learns that
// the test is over.
TEST_F(DocServerTest, WithNoServersTheRoomIsHandedAnEmptyList) {
  CData::Instance().StartDocServerTest();
  auto servers = Handed();
  ASSERT_TRUE(servers);
  EXPECT_TRUE(servers->empty());
}

}  // namespace
