/*
 * Checks the server list by itself, then the speed test that writes rates into it, with no session
 * involved. Loopback sockets stand in for the servers: one answers, one refuses, one accepts and
 * stays silent, one says 404. The speed test runs on its own thread and hands a snapshot to a
 * promise, on which the case waits.
 */
#include "CDocServerList.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;

namespace {

TEST(CDocServerList, AServerAnnouncedTwiceKeepsOneEntryWithTheNewerValues) {
  CDocServerList list;
  EXPECT_TRUE(list.AddDocServer({"10.0.0.1", 80, 5}));
  EXPECT_TRUE(list.AddDocServer({"10.0.0.1", 81, 6}));
  EXPECT_TRUE(list.AddDocServer({"10.0.0.2", 80, 7}));
  EXPECT_FALSE(list.AddDocServer({"10.0.0.1", 80, 9}));
  auto servers = list.Snapshot();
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
    // The bind asked for port 0, so the kernel chose one; it is read back here.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~SilentServer() { close(m_fd); }
  std::uint16_t Port() const { return m_port; }

private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// The probe's destructor closes the listener on return, so connections to this port are refused.
int ClosedPort() {
  SilentServer probe;
  return probe.Port();
}

TEST(DocServerSpeedTest, MeasuresAnsweringServersAndMarksSilentOnes) {
  LoopbackHttpServer server;
  std::string query;
  server.Server().Get("/test.ashx", [&](const httplib::Request& req, httplib::Response& res) {
    query = req.get_param_value("Size");
    res.set_content(std::string(10240, 'x'), "application/octet-stream");
  });
  server.Server().Get("/missing/test.ashx", [](const httplib::Request&, httplib::Response&) {});
  server.Start();
  LoopbackHttpServer notFound;  // answers 404 to everything: any status is an answer
  notFound.Start();
  SilentServer silent;

  auto list = std::make_shared<CDocServerList>();
  list->AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(server.Port()), 77});
  list->AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(ClosedPort()), 77});
  list->AddDocServer({"127.0.0.1", silent.Port(), 77});
  // Starts at the no-answer rate, so a result below 10000 proves that the 404 was timed.
  list->AddDocServer({"127.0.0.1", static_cast<std::uint16_t>(notFound.Port()), 1000000});

  std::promise<std::vector<DocServerRecord>> handed;
  StartDocServerTest(list, [&](const std::vector<DocServerRecord>& servers) { handed.set_value(servers); });
  // Taking the future after the start loses nothing: the promise keeps a value set earlier.
  auto future = handed.get_future();
  ASSERT_EQ(future.wait_for(120s), std::future_status::ready);
  auto servers = future.get();
  ASSERT_EQ(servers.size(), 4u);
  EXPECT_EQ(query, "10240");
  EXPECT_GE(servers[0].rate, 0);
  EXPECT_LT(servers[0].rate, 10000);
  EXPECT_EQ(servers[1].rate, 1000000);
  EXPECT_EQ(servers[2].rate, 1000000);
  EXPECT_LT(servers[3].rate, 10000);
  EXPECT_EQ(servers[3].port, notFound.Port());
  EXPECT_EQ(list->Snapshot()[2].rate, 1000000);
}

}  // namespace
