/*
 * Runs the downloader against HTTP servers on the loopback address and checks what ends up in
 * files, messages and the log. Two paths lead in: Fetch drives a bare AsyncWinHttp and returns its
 * outcome, while the fixture's Download goes through DownFile and takes the posted payload from a
 * message queue. Handlers that stall or never end are steered by flags, which a case must set
 * before its server is destroyed. The download options are shared by the whole process, so cases
 * that change them mostly put the defaults back.
 */
#include "AppPaths.h"
#include "AsyncWinHttp.h"
#include "CDownloadThread.h"
#include "ChildProcess.h"
#include "CMessageQueue.h"
#include "DownFile.h"
#include "LoopbackHttpServer.h"
#include "EncodedPicture.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "TextPattern.h"
#include "UrlHelpers.h"
#include "WaitUntil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::TextPattern;
using testsupport::WaitUntil;
namespace fs = std::filesystem;

namespace {

std::string PictureBytes(const char* format) { return testsupport::EncodedPicture(4, 3, format); }

// What one AsyncWinHttp transfer ended with, and on which thread.
struct Outcome {
  int storeError = 0;
  bool failed = false;
  std::string error;
  bool hasBody = false;
  std::string body;
  std::thread::id thread;
};

// Runs as the completion, on whichever thread ended the transfer. Everything is copied out, the
// body included, so the outcome does not depend on the transfer living on.
bool RecordOutcome(AsyncWinHttp* transfer) {
  Outcome outcome{transfer->StoreError(), transfer->Failed(), WideToUtf8(transfer->ErrorText()), transfer->Body() != nullptr,
                  transfer->Body() ? *transfer->Body() : std::string(), std::this_thread::get_id()};
  static_cast<std::promise<Outcome>*>(transfer->Context())->set_value(outcome);
  return true;
}

// Makes a blocking call out of a transfer. The completion, context, limits and file are all set
// before SendRequest, because an unusable URL completes inside that call.
Outcome Fetch(const std::string& url, TransferLimits limits = kPageLimits, const std::string& bodyFile = "") {
  std::promise<Outcome> done;
  auto future = done.get_future();
  auto* transfer = new AsyncWinHttp;
  transfer->SetCompletion(RecordOutcome);
  transfer->SetContext(&done);
  transfer->SetLimits(limits);
  transfer->SetBodyFile(bodyFile);
  transfer->OpenSession();
  transfer->SendRequest(Utf8ToWide(url));
  EXPECT_EQ(future.wait_for(60s), std::future_status::ready) << url;
  // Waits on even when the 60 s above have passed: the promise lives on this stack and must not go
  // while the transfer still holds its address.
  return future.get();
}

// The socket is bound to a port of the kernel's choice but never listens, and is closed before the
// port is returned, so a connection to it is refused.
int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class DownloaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(GetDataFolder());  // no install template beside the test
    auto& http = m_server.Server();
    http.set_keep_alive_timeout(1);  // the downloader keeps connections; stop sooner
    // The library's listening socket shows up here; it is kept for the larger backlog set below.
    // This callback replaces the library's own socket options, so address reuse has to be asked
    // for again.
    http.set_socket_options([this](int sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      m_listener = sock;
    });
    http.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PictureBytes("PNG"), "image/png");
    });
    http.Get("/photo.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PictureBytes("JPG"), "image/jpeg");
    });
    http.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    http.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not a picture</html>", "text/html");
    });
    http.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>404 Not Found</html>", "text/html");
    });
    // Sends back the path with its query, so a case can read what the downloader really asked for.
    http.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.target, "text/plain");
    });
    m_server.Start();
    // The library listens with a backlog of 5; a burst of connections would have the
    // kernel drop handshakes and the test wait for retransmissions.
    listen(m_listener, 512);
  }

  // Runs DownFile into the queue's window and returns the payload it posted.
  std::unique_ptr<MsgPayload> Download(const std::string& url, const std::string& localPath) {
    EXPECT_TRUE(DownFile(url, m_window.Handle(), 1131, 2, localPath));
    auto message = m_window.Pop(60s);
    if (!message)
      return nullptr;
    EXPECT_EQ(message->msg, 1131u);
    EXPECT_EQ(message->wParam, 2u);
    // Moved into an object of its own, so the payload outlives the message it came in.
    return std::make_unique<MsgPayload>(std::move(*reinterpret_cast<MsgPayload*>(message->lParam)));
  }

  // Members are destroyed in reverse order: the window queue first, then the server, and the data
  // folder last.
  TempDataDir m_data;
  int m_listener = -1;
  LoopbackHttpServer m_server;
  CMessageQueue m_window;
};

// The parameter is joined with "?" when the URL has no query and with "&" when it has one: "/echo"
// becomes "/echo?random=12", "/echo?id=7" becomes "/echo?id=7&random=12".
TEST_F(DownloaderTest, EveryRequestCarriesAFreshRandomParameter) {
  Outcome plain = Fetch(m_server.Url("/echo"));
  Outcome query = Fetch(m_server.Url("/echo?id=7"));
  EXPECT_FALSE(plain.failed);
  EXPECT_TRUE(TextPattern(R"(/echo\?random=\d+)").Matches(plain.body)) << plain.body;
  EXPECT_TRUE(TextPattern(R"(/echo\?id=7&random=\d+)").Matches(query.body)) << query.body;
}

// The name of the local file, not the URL or the content type, decides whether the body must
// decode as a picture. An HTTP error status alone does not fail a download, which is why the same
// 404 page is kept as c.pdf and refused as c.png.
TEST_F(DownloaderTest, WritesFilesAndReportsPicturesThatDoNotDecodeAsFailures) {
  struct Case {
    std::string path;
    std::string file;
    bool kept;
  } cases[] = {
      {"/pic.png", "a.png", true},
      {"/photo.jpg", "b.JPG", true},
      {"/missing", "c.png", false},       // the server's 404 page under a picture name
      {"/missing", "c.pdf", true},        // kept: only picture names are checked
      {"/text", "d.jpg", false},
      {"/old", "e.html", true},           // redirect followed
      {"/empty", "f.pdf", true},
      {"/empty", "g.png", false},
  };
  for (const auto& c : cases) {
    std::string local = (m_data.Root() / c.file).string();
    auto payload = Download(m_server.Url(c.path), local);
    ASSERT_TRUE(payload) << c.path;
    EXPECT_EQ(payload->s1, m_server.Url(c.path));
    EXPECT_EQ(payload->s0, c.kept ? local : "") << c.file;
    // A refused picture must be gone from the disk, not only missing from the payload.
    EXPECT_EQ(fs::exists(local), c.kept) << c.file;
  }
  EXPECT_EQ(ReadFile(m_data.Root() / "a.png"), PictureBytes("PNG"));
  EXPECT_EQ(ReadFile(m_data.Root() / "e.html"), "<html>not a picture</html>");
  // An empty body still creates its file, with no bytes in it.
  EXPECT_EQ(fs::file_size(m_data.Root() / "f.pdf"), 0u);
  EXPECT_EQ(ReadFile(m_data.Root() / "c.pdf"), "<html>404 Not Found</html>");
}

// With 64 transfers active at most, a burst of 200 leaves many in the queue, to be admitted as
// slots come free. Transfers may finish in any order, so each carries its index as wparam and its
// answer is matched by that.
TEST_F(DownloaderTest, ABurstBeyondTheActiveLimitCompletesEveryTransferOnce) {
  constexpr int kBurst = 200;  // more than run at once: the rest wait in the queue
  for (int i = 0; i < kBurst; ++i)
    ASSERT_TRUE(DownFile(m_server.Url("/echo?n=" + std::to_string(i)), m_window.Handle(), 1131, i,
                         (m_data.Root() / (std::to_string(i) + ".txt")).string()));
  std::vector<int> seen(kBurst, 0);
  for (int i = 0; i < kBurst; ++i) {
    auto message = m_window.Pop(60s);
    ASSERT_TRUE(message) << i;
    const auto* payload = reinterpret_cast<const MsgPayload*>(message->lParam);
    ASSERT_LT(message->wParam, static_cast<WPARAM>(kBurst));
    ++seen[message->wParam];
    EXPECT_NE(payload->s0, "");
    // A result of 0 from rfind means "starts with". The "&random=" after the number keeps index 1
    // from matching the file of index 10.
    EXPECT_EQ(ReadFile(payload->s0).rfind("/echo?n=" + std::to_string(message->wParam) + "&random=", 0), 0u);
  }
  // 200 messages were taken, so one that came twice would leave another index at 0 and lower this
  // count.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kBurst);
  EXPECT_FALSE(m_window.Pop(0ms));
}

TEST_F(DownloaderTest, AnEmptyLocalPathMeansTheCacheFile) {
  std::string url = m_server.Url("/pic.png");
  auto payload = Download(url, "");
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->s0, GetCacheFilePath(url));
  EXPECT_EQ(ReadFile(payload->s0), PictureBytes("PNG"));
}

// The download itself succeeds; the missing folder shows up as a store error, which reaches the
// window as an empty path just like a failed transfer.
TEST_F(DownloaderTest, AFileThatCannotBeOpenedIsAFailure) {
  auto payload = Download(m_server.Url("/text"), (m_data.Root() / "no-such-folder" / "x.pdf").string());
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->s0, "");
}

TEST_F(DownloaderTest, AFailedTransferIsLoggedAndReportedWithAnEmptyPath) {
  std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/x.png";
  auto payload = Download(url, (m_data.Root() / "x.png").string());
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->s0, "");
  EXPECT_FALSE(fs::exists(m_data.Root() / "x.png"));
  std::string log = ReadFile(fs::path(GetDataFolder()) / "LumoraStu.log");
  // The logged URL is the one given to DownFile, without the random parameter. Error 7 is
  // libcurl's code for a connection that could not be made.
  EXPECT_NE(log.find("DownFileCallBack:\t\tAsyncWinHttp download url:" + url +
                     " Error: WinHttpSendRequest: REQUEST_ERROR - error 7, result API_SEND_REQUEST"),
            std::string::npos)
      << log;
}

TEST_F(DownloaderTest, EmptyUrlStartsNothing) {
  EXPECT_FALSE(DownFile("", m_window.Handle(), 1131, 1, (m_data.Root() / "x.png").string()));
  // DownFile returned before creating a transfer, so an immediate look at the queue is enough.
  EXPECT_FALSE(m_window.Pop(0ms));
  EXPECT_FALSE(fs::exists(m_data.Root() / "x.png"));
}

TEST_F(DownloaderTest, AClosedOrMissingWindowGetsNothingButTheFileIsFetched) {
  std::string local = (m_data.Root() / "late.pdf").string();
  HWND gone = nullptr;
  {
    CMessageQueue closed;
    // The queue is destroyed at the end of this block, so the handle names a window that no longer
    // exists.
    gone = closed.Handle();
  }
  EXPECT_TRUE(DownFile(m_server.Url("/text"), gone, 1131, 1, local));
  std::string noWindow = (m_data.Root() / "zero.pdf").string();
  EXPECT_TRUE(DownFile(m_server.Url("/text"), nullptr, 1132, 0, noWindow));
  // No message will come for either download, so the files themselves are watched.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(local) != "" && ReadFile(noWindow) != ""; }));
  // A later download to a live window arrives first in its queue: nothing else was posted.
  auto payload = Download(m_server.Url("/text"), (m_data.Root() / "after.pdf").string());
  ASSERT_TRUE(payload);
  EXPECT_FALSE(m_window.Pop(0ms));
}

TEST(AsyncWinHttpTest, ARefusedConnectionFailsInTheSendStep) {
  Outcome outcome = Fetch("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/x.png");
  EXPECT_TRUE(outcome.failed);
  EXPECT_FALSE(outcome.hasBody);
  EXPECT_TRUE(TextPattern(R"(WinHttpSendRequest: REQUEST_ERROR - error \d+, result API_SEND_REQUEST)").Matches(outcome.error))
      << outcome.error;
  // The failure came from the network, so the completion ran on the downloader's thread and not on
  // this one.
  EXPECT_NE(outcome.thread, std::this_thread::get_id());
}

// One address has a scheme that is not HTTP, the other an unclosed bracket. Both are refused while
// the address is taken apart, before the downloader's thread is involved, so the completion has
// run by the time SendRequest returns.
TEST(AsyncWinHttpTest, AnUnusableUrlCompletesAtOnceOnTheCallersThread) {
  for (const char* url : {"ftp://127.0.0.1/x", "http://[bad/x"}) {
    Outcome outcome = Fetch(url);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(TextPattern(R"(WinHttpCrackURL failed with error \d+)").Matches(outcome.error)) << outcome.error;
  }
}

TEST(AsyncWinHttpTest, AStalledServerEndsWithAFailure) {
  // Shortens the stall limit from 30 s to 1 s, so that the case does not wait half a minute.
  SetDownloadTestOptions({"", 1, {}});
  // These three are declared before the server, so they outlive the server threads that wait on
  // them.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  LoopbackHttpServer server;
  server.Server().set_keep_alive_timeout(1);
  server.Server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("image/png", [&](size_t, httplib::DataSink& sink) {
      // Part of the body arrives before the stall, which places the failure in the read step; a
      // refused connection fails in the send step. Error 28 is libcurl's time-out.
      sink.write("partial", 7);
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
      sink.done();
      return true;
    });
  });
  server.Start();
  Outcome outcome = Fetch(server.Url("/stall"));
  {
    // Without the release, the provider would wait for ever and the server could not stop.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  EXPECT_TRUE(outcome.failed);
  EXPECT_FALSE(outcome.hasBody);
  EXPECT_TRUE(TextPattern(R"(WinHttpReadData: REQUEST_ERROR - error 28, result API_READ_DATA)").Matches(outcome.error))
      << outcome.error;
}

// A fuzzer sends every transfer to one closed port, whatever host its address names: the
// made-up host is never looked up.
TEST(AsyncWinHttpTest, ATestRouteTakesEveryTransferToItsAddress) {
  LoopbackHttpServer server;
  server.Server().set_keep_alive_timeout(1);
  server.Server().Get("/x.png", [](const httplib::Request& request, httplib::Response& res) {
    res.set_content("routed for " + request.get_header_value("Host"), "image/png");
  });
  server.Start();
  SetDownloadTestOptions({"", 30, "127.0.0.1:" + std::to_string(server.Port())});
  // Names under ".invalid" never resolve, so an answer can only have come by way of the route. The
  // Host header still carries the name and port of the address.
  Outcome outcome = Fetch("http://pages.example.invalid:8080/x.png");
  SetDownloadTestOptions({});
  EXPECT_FALSE(outcome.failed) << outcome.error;
  EXPECT_EQ(outcome.body, "routed for pages.example.invalid:8080");
}

// An answer that never ends is cut at the body limit, or at the time limit when it comes too
// slowly to reach it, and a trickle below any real transfer's speed is cut too; each is
// logged and ends as a failed transfer without a body.
TEST_F(DownloaderTest, EndlessSlowAndTricklingAnswersAreCutAndLogged) {
  std::atomic<bool> stop{false};  // outlives the server, whose threads read it
  LoopbackHttpServer server;
  server.Server().set_keep_alive_timeout(1);
  // Makes a handler that sends `piece` bytes, pauses and repeats. The sizes are copied into the
  // lambdas because they outlive this call; only `stop` is shared by reference.
  auto endless = [&](size_t piece, std::chrono::milliseconds pause) {
    return [&stop, piece, pause](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [&stop, piece, pause](size_t, httplib::DataSink& sink) {
        std::string bytes(piece, 'x');
        // The write fails once the client has cut the connection, which ends the answer on the
        // server's side as well.
        if (stop || !sink.write(bytes.data(), bytes.size()))
          return false;
        std::this_thread::sleep_for(pause);
        return true;
      });
    };
  };
  // Sixteen pieces of 64 KiB make exactly the limit of 1 MiB, so the next byte is one too many.
  server.Server().Get("/flood", endless(64 * 1024, 0ms));
  // Well above the stall limit of 1024 bytes a second, and only about 80 KB in 2 s against a limit
  // of 64 MiB, so the time limit alone can end it.
  server.Server().Get("/slow", endless(4 * 1024, 100ms));   // 40 KB/s, for ever
  // Far below 1024 bytes a second, so the stall limit, set to 2 s below, ends it long before the
  // 60 s are over.
  server.Server().Get("/trickle", endless(2, 1000ms));      // 2 bytes a second
  server.Start();
  SetDownloadTestOptions({"", 2, {}});
  struct Case {
    const char* path;
    TransferLimits limits;
    const char* logged;
  };
  const Case cases[] = {
      {"/flood", {1u << 20, 60}, "cut: its body is longer than 1048576 bytes"},
      {"/slow", {64u << 20, 2}, "cut: no end within 2 s"},
      {"/trickle", {64u << 20, 60}, "cut: no end within 60 s, or slower than a transfer can be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome outcome = Fetch(server.Url(c.path), c.limits);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.hasBody);
    std::string log = ReadFile(fs::path(GetDataFolder()) / "LumoraStu.log");
    // The three texts differ, so a line logged for an earlier case cannot satisfy a later one.
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
  SetDownloadTestOptions({});
  // Tells providers that are still running to give up, so that the server can shut down.
  stop = true;
}

// A body goes to its file while it arrives, never whole into memory; the file is replaced
// only by a transfer that ends well, and a disk that cannot take it leaves the body in memory.
TEST_F(DownloaderTest, BodiesGoToTheirFileAsTheyArrive) {
  const std::string head(1 << 20, 'h'), tail(1 << 20, 't');
  std::atomic<bool> seen{false}, stop{false};
  LoopbackHttpServer server;
  server.Server().set_keep_alive_timeout(1);
  std::string local = (m_data.Root() / "big.pdf").string();
  server.Server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/pdf", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0)
        return sink.write(head.data(), head.size());
      // The rest comes only once the first half is on disk.
      if (!WaitUntil([&] { return seen.load() || stop.load(); }, 60s) || stop)
        return false;
      // Called again with a nonzero offset, the provider sends the second half and closes the
      // body.
      sink.write(tail.data(), tail.size());
      sink.done();
      return true;
    });
  });
  server.Server().Get("/flood", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/pdf", [&](size_t, httplib::DataSink& sink) {
      return !stop && sink.write(head.data(), head.size());
    });
  });
  server.Start();

  ASSERT_TRUE(DownFile(server.Url("/big"), m_window.Handle(), 1131, 2, local));
  seen = WaitUntil([&] {
    std::error_code error;
    // While the part file is missing, file_size reports an error and a value that matches no size,
    // so the wait goes on. A size of exactly 1 MiB shows the first half on disk while the server
    // still holds back the second.
    return fs::file_size(local + ".part", error) == head.size();
  }, 60s);
  EXPECT_TRUE(seen);
  // Set even when the wait failed, so the server sends the rest and the case fails on the check
  // above, not on a missing message.
  seen = true;
  auto message = m_window.Pop(60s);
  ASSERT_TRUE(message);
  EXPECT_EQ(reinterpret_cast<const MsgPayload*>(message->lParam)->s0, local);
  EXPECT_EQ(ReadFile(local), head + tail);
  EXPECT_FALSE(fs::exists(local + ".part"));

  // Cut at its limit, an endless answer leaves the file it would have replaced as it was.
  Outcome cut = Fetch(server.Url("/flood"), {4u << 20, 60}, local);
  // The fifth piece of 1 MiB passes the 4 MiB limit. The 2 MiB file of the first download must
  // survive, because only a transfer that ends well may replace it.
  EXPECT_TRUE(cut.failed);
  EXPECT_EQ(ReadFile(local), head + tail);
  EXPECT_FALSE(fs::exists(local + ".part"));

  // A disk that is full takes no byte: the body is whole in memory and the store error says why.
  fs::create_symlink("/dev/full", local + ".part");
  Outcome full = Fetch(server.Url("/big"), kPageLimits, local);
  // A store error is kept apart from a failed transfer: the answer arrived whole, only the disk
  // refused it.
  EXPECT_FALSE(full.failed);
  EXPECT_EQ(full.storeError, ENOSPC);
  EXPECT_EQ(full.body, head + tail);
  EXPECT_EQ(ReadFile(local), head + tail);
  // symlink_status looks at the link itself; a plain exists would follow it to /dev/full, which is
  // always there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(local + ".part")));
  // The first transfer removed the link, so it is laid again to see what DownFile makes of the
  // same store error.
  fs::create_symlink("/dev/full", local + ".part");
  auto refused = Download(server.Url("/big"), local);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->s0, "");
  stop = true;
}

// A page fetched ahead and asked for again is fetched twice at once: each transfer writes a
// part file of its own, and both end with the whole file.
TEST_F(DownloaderTest, TwoTransfersOfOneFileAtOnceBothEndWithTheWholeFile) {
  const std::string head(256 * 1024, 'h'), tail(256 * 1024, 't');
  std::atomic<bool> release{false};
  LoopbackHttpServer server;
  server.Server().set_keep_alive_timeout(1);
  server.Server().Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("image/png", [&](size_t offset, httplib::DataSink& sink) {
      // Both transfers get the first half and are then held, so the two are sure to be under way
      // together.
      if (offset == 0)
        return sink.write(head.data(), head.size());
      if (!WaitUntil([&] { return release.load(); }, 60s))
        return false;
      sink.write(tail.data(), tail.size());
      sink.done();
      return true;
    });
  });
  server.Start();
  std::string local = (m_data.Root() / "page.pdf").string();
  ASSERT_TRUE(DownFile(server.Url("/page"), m_window.Handle(), 1131, 1, local));
  ASSERT_TRUE(DownFile(server.Url("/page"), m_window.Handle(), 1131, 2, local));
  auto holds = [&](const std::string& part) {
    std::error_code error;
    return fs::file_size(part, error) == head.size();
  };
  // Two part files of 256 KiB each prove that the second transfer took the name ".part1" and did
  // not write into the first one's file.
  EXPECT_TRUE(WaitUntil([&] { return holds(local + ".part") && holds(local + ".part1"); }, 20s));
  release = true;
  // Either transfer may finish first; both report the same path, and the later one replaces the
  // file with equal content.
  for (int k = 0; k < 2; ++k) {
    auto message = m_window.Pop(60s);
    ASSERT_TRUE(message);
    EXPECT_EQ(reinterpret_cast<const MsgPayload*>(message->lParam)->s0, local) << "transfer " << message->wParam;
  }
  EXPECT_EQ(ReadFile(local), head + tail);
  EXPECT_FALSE(fs::exists(local + ".part"));
  EXPECT_FALSE(fs::exists(local + ".part1"));
}

// The downloader stops only when its process exits, so a child process does the download. The
// handler holds its answer back until the child is gone, so the transfer cannot end by itself.
TEST(AsyncWinHttpTest, ATransferStillRunningAtExitEndsThroughItsCompletion) {
  LoopbackHttpServer server;
  std::atomic<bool> release{false};
  server.Server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    WaitUntil([&] { return release.load(); }, 60s);
    res.set_content("late", "text/plain");
  });
  server.Start();
  auto result = testsupport::RunProcess(
      {(testsupport::BinDir().parent_path() / "tests-bin" / "download_exit_child").string(), {server.Url("/slow")}, {}, {}},
      60s);
  release = true;
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  // Error 42 is libcurl's "aborted by callback", which the downloader hands to every transfer it
  // still holds at exit. The step name is left open, since the exit may catch the transfer before
  // or after it connected.
  EXPECT_TRUE(TextPattern(R"(^completed failed=1 \w+: REQUEST_ERROR - error 42, result \w+\n$)").Finds(result.out))
      << result.out;
}

class HttpsTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = testsupport::MakeLoopbackCertificate(m_data.Root());
    m_cert = made.cert;
    m_server = std::make_unique<LoopbackHttpServer>(made.cert, made.key);
    m_server->Server().set_keep_alive_timeout(1);
    m_server->Server().Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PictureBytes("PNG"), "image/png");
    });
    m_server->Start();
  }
  // Puts the default options back even when a case ends early on a failed assertion.
  void TearDown() override { SetDownloadTestOptions({}); }

  TempDataDir m_data;
  std::string m_cert;
  std::unique_ptr<LoopbackHttpServer> m_server;
};

TEST_F(HttpsTest, UsesTlsAndVerifiesTheServer) {
  std::string url = m_server->Url("/pic.png");
  // Makes sure the server really is an HTTPS one; over plain HTTP the checks below would prove
  // nothing.
  ASSERT_EQ(url.rfind("https://", 0), 0u);

  // No certificate authority is set yet, so the handshake fails in the send step, before any
  // answer is read.
  Outcome untrusted = Fetch(url);
  EXPECT_TRUE(untrusted.failed);
  EXPECT_NE(untrusted.error.find("API_SEND_REQUEST"), std::string::npos) << untrusted.error;

  // Only the certificate authority changes between the two fetches, so the different results come
  // from the check of the server's certificate.
  SetDownloadTestOptions({m_cert, 30, {}});
  Outcome trusted = Fetch(url);
  EXPECT_FALSE(trusted.failed) << trusted.error;
  EXPECT_EQ(trusted.body, PictureBytes("PNG"));
}

}  // namespace
