/*
 * Runs the packing and upload against loopback servers and checks the archive, the deleted dumps,
 * the throttle settings and the logged failures. The fixture prepares a data folder with a log and
 * settings, and its server passes the received form to the test through a promise. UploadLogs
 * packs and deletes before it returns, so those effects are checked at once, while the transfer's
 * result is awaited through the future or by polling the log. Tests that wait for a log line then
 * write one themselves, to let the worker leave the log first.
 */
#include "AppPaths.h"
#include "CDownloadThread.h"
#include "CLogFile.h"
#include "CSettings.h"
#include "LogUpload.h"
#include "LoopbackHttpServer.h"
#include "SilentServer.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "TextPattern.h"
#include "WaitUntil.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::TextPattern;
using testsupport::WaitUntil;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Names and contents of the entries of a ZIP archive held in memory.
std::map<std::string, std::string> Unzip(const std::string& bytes) {
  // The buffer is not copied and not freed by libzip, so the caller's bytes must outlive the
  // archive handle. Bytes that are no ZIP give an empty map, which then fails the comparison in
  // the test.
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    // A failed open leaves the source with the caller; after a successful one, zip_close releases
    // it.
    zip_source_free(source);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    // The string is sized beforehand from the entry's uncompressed length, so one read can fill
    // it.
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    zip_fread(file, content.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = content;
  }
  zip_close(zip);
  return entries;
}

// The names come out in the map's byte order, capitals first: "LumoraStu.log" stands before
// "config.ini". The expected lists must be written in that order.
std::vector<std::string> Names(const std::map<std::string, std::string>& entries) {
  std::vector<std::string> names;
  for (const auto& [name, content] : entries)
    names.push_back(name);
  return names;
}

// Gives each test its own data folder, log, settings and upload server. The promise can be set
// only once, so a test may let at most one POST reach this server.
class LogUploadTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_folder = GetDataFolder();
    fs::create_directories(m_folder);
    // The data folder starts as a copy of the program folder's template, which the
    // settings of other tests are mirrored into: start from no settings at all.
    fs::remove(fs::path(m_folder) / "config.ini");
    TheLog().Write(1, "LogUploadTest::SetUp", "before packing");
    // Starting from 1 lets a test see whether an automatic upload got past the throttle, as only
    // that path sets it to 0. Writing it also creates the config.ini that is packed later.
    CSettings::SetInt(SettingKey::ShowPreview, 1);
    m_server.Server().Post("/upload.php", [this](const httplib::Request& req, httplib::Response& res) {
      res.status = m_status;
      res.set_content("ok", "text/plain");
      m_received.set_value({req.get_file_value("reqformat").content, req.get_file_value("file").content,
                            req.get_file_value("file").filename});
    });
    m_server.Start();
  }

  // Files created one after another, so their birth (and change) times rise in order.
  void MakeFiles(const std::string& folder, std::initializer_list<const char*> names) {
    // Starting an hour back and stepping by one second gives distinct modification times, which
    // decide the order where no birth time is kept. Where births fall in one tick the names
    // decide, so they should be passed in ascending order.
    auto time = fs::file_time_type::clock::now() - 1h;
    for (const char* name : names) {
      fs::path path = fs::path(m_folder) / folder / name;
      WriteFile(path, std::string("content of ") + name);
      fs::last_write_time(path, time += 1s);
    }
  }

  // The parts of the received form, copied out of the request because the handler's objects do not
  // last until the test looks at them.
  struct Upload {
    std::string reqformat;
    std::string archive;
    std::string filename;
  };

  std::string Log() { return ReadFile(fs::path(m_folder) / "LumoraStu.log"); }
  // Takes the log's lock: the worker that wrote the line seen has left the log before the
  // test (and the log with it) ends.
  void SyncWithLogWriter() { TheLog().Write(1, "LogUploadTest", "line seen"); }
  std::string Endpoint() { return m_server.Url("/upload.php"); }
  std::vector<fs::path> Archives() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(fs::path(m_folder) / "Temp", error)) {
      if (item.path().extension() == ".zip")
        found.push_back(item.path());
    }
    return found;
  }

  // Declared before the server, so it is destroyed after it.
  TempDataDir m_data;
  std::string m_folder;
  LoopbackHttpServer m_server;
  // The handler reads this at each request, so a test sets it before it starts the upload.
  int m_status = 200;
  std::promise<Upload> m_received;
};

TEST_F(LogUploadTest, PacksTheOldestFilesOfEachFolderAndDeletesEveryDump) {
  // Six dumps and six logs exceed the limits of four and five, so d5, d6 and l6 must be left out
  // of the archive.
  MakeFiles("crashDumps", {"d1.dmp", "d2.dmp", "d3.dmp", "d4.dmp", "d5.dmp", "d6.dmp"});
  MakeFiles("logs", {"l1.log", "l2.log", "l3.log", "l4.log", "l5.log", "l6.log"});
  // A folder among the logs shows that only plain files are taken.
  fs::create_directories(fs::path(m_folder) / "logs" / "sub");
  MakeFiles("RtmpServerLogs", {"r1.txt", "r2.txt"});

  UploadLogs(m_folder, false, Endpoint());

  for (const char* dump : {"d1.dmp", "d2.dmp", "d3.dmp", "d4.dmp", "d5.dmp", "d6.dmp"})
    EXPECT_FALSE(fs::exists(fs::path(m_folder) / "crashDumps" / dump)) << dump;
  // The future may be fetched after the answer has arrived, since the promise keeps the value
  // until then.
  auto future = m_received.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  Upload upload = future.get();
  EXPECT_EQ(upload.reqformat, "plain");
  EXPECT_TRUE(TextPattern(R"(LumoraStu\d{8}_\d{6}Log\.zip)").Matches(upload.filename)) << upload.filename;
  auto entries = Unzip(upload.archive);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"LumoraStu.log", "config.ini", "d1.dmp", "d2.dmp", "d3.dmp",
                                                     "d4.dmp", "l1.log", "l2.log", "l3.log", "l4.log", "l5.log",
                                                     "r1.txt", "r2.txt"}));
  EXPECT_EQ(entries["d4.dmp"], "content of d4.dmp");
  EXPECT_NE(entries["LumoraStu.log"].find("before packing"), std::string::npos);
  // SetUp stored 1, so a 0 in the packed file proves that the settings were saved before packing.
  EXPECT_NE(entries["config.ini"].find("ShowPreview=0"), std::string::npos) << entries["config.ini"];
  // The log went in as a copy; the archive stays in Temp.
  EXPECT_TRUE(fs::exists(fs::path(m_folder) / "Temp" / "LumoraStu.log"));
  ASSERT_EQ(Archives().size(), 1u);
  // The server must have received the archive byte for byte.
  EXPECT_EQ(ReadFile(Archives()[0]), upload.archive);

  std::string stamp = WideToUtf8(CSettings::GetString(SettingKey::UploadLogTime, L"0"));
  // Twelve digits: a four-digit year starting with 20, then month, day, hour and minute.
  EXPECT_TRUE(TextPattern(R"(20\d{10})").Matches(stamp)) << stamp;
  EXPECT_EQ(CSettings::GetInt(SettingKey::ShowPreview, 1), 0);
}

// Half an hour across a full hour counts as 1300 - 1230 = 70, while 29 minutes within the hour
// count as 29. A last time of 0, the default for an absent stamp, makes the first upload due.
TEST(LogUploadThrottle, ComparesTheTimesAsNumbers) {
  EXPECT_TRUE(IsLogUploadDue(202401011300, 202401011230));   // 70 apart
  EXPECT_FALSE(IsLogUploadDue(202401011259, 202401011230));  // 29 apart
  EXPECT_FALSE(IsLogUploadDue(202401011200, 202401011230));  // the clock went back
  EXPECT_TRUE(IsLogUploadDue(202401011200, 0));
}

TEST_F(LogUploadTest, ARecentUploadHoldsBackTheNextAutomaticOneButNotAForcedOne) {
  MakeFiles("crashDumps", {"d1.dmp"});
  // A stamp in the year 9999 lies after the present, so the automatic upload is not due whenever
  // the test runs.
  CSettings::SetString(SettingKey::UploadLogTime, L"999912312359");
  UploadLogs(m_folder, false, Endpoint());
  EXPECT_TRUE(fs::exists(fs::path(m_folder) / "crashDumps" / "d1.dmp"));
  EXPECT_TRUE(Archives().empty());
  // The default differs from the expected value, so a lost key would fail the test as well.
  EXPECT_EQ(CSettings::GetInt(SettingKey::ShowPreview, 0), 1);

  UploadLogs(m_folder, true, Endpoint());
  auto future = m_received.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(Unzip(future.get().archive).count("d1.dmp"), 1u);
  EXPECT_FALSE(fs::exists(fs::path(m_folder) / "crashDumps" / "d1.dmp"));
  EXPECT_EQ(CSettings::GetString(SettingKey::UploadLogTime, L"0"), L"999912312359");
}

TEST_F(LogUploadTest, WithoutDumpsOnlyAForcedUploadRunsAndTheThrottleStaysAsItWas) {
  MakeFiles("logs", {"l1.log"});
  UploadLogs(m_folder, false, Endpoint());
  EXPECT_TRUE(Archives().empty());

  UploadLogs(m_folder, true, Endpoint());
  auto future = m_received.get_future();
  ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(Names(Unzip(future.get().archive)), (std::vector<std::string>{"LumoraStu.log", "config.ini", "l1.log"}));
  // The default comes back only if the key was never written, so neither call touched the stamp.
  EXPECT_EQ(CSettings::GetString(SettingKey::UploadLogTime, L"absent"), L"absent");
  EXPECT_EQ(CSettings::GetInt(SettingKey::ShowPreview, 0), 1);
}

TEST_F(LogUploadTest, AFailedUploadIsLogged) {
  // The transfer itself succeeds, hence code 0 and no error text after the last comma of the
  // logged line.
  m_status = 500;
  UploadLogs(m_folder, true, Endpoint());
  EXPECT_TRUE(WaitUntil([&] { return Log().find("upload log error.") != std::string::npos; }));
  SyncWithLogWriter();
  EXPECT_NE(Log().find("CUpLoadLog::DoWork:\t\tupload log error. code=0, response code=500, \r\n"), std::string::npos)
      << Log();

  // With the server stopped the connection is refused, which is libcurl's code 7, and no status is
  // received. The handler is not reached again, so the promise is not set twice.
  m_server.Stop();
  UploadLogs(m_folder, true, Endpoint());
  EXPECT_TRUE(WaitUntil([&] { return Log().find("upload log error. code=7, response code=0, ") != std::string::npos; }))
      << Log();
  SyncWithLogWriter();
}

TEST_F(LogUploadTest, AServerThatAcceptsAndNeverAnswersEndsTheUploadWithATimeOut) {
  SetDownloadTestOptions({"", 1, {}});
  testsupport::SilentServer silent;
  UploadLogs(m_folder, true, silent.Url("/upload.php"));
  // Code 28 is libcurl's time-out; the status stays 0 because no answer began.
  EXPECT_TRUE(WaitUntil([&] { return Log().find("upload log error. code=28, response code=0") != std::string::npos; },
                        30s))
      << Log();
  // The options outlive this test, so they are put back for those that run after it in the same
  // process.
  SetDownloadTestOptions({});
  SyncWithLogWriter();
}

TEST_F(LogUploadTest, AnAnswerThatNeverEndsIsCutAtItsCap) {
  std::atomic<bool> stop{false};  // outlives the server, whose threads read it
  LoopbackHttpServer endless;
  endless.Server().Post("/upload.php", [&](const httplib::Request&, httplib::Response& res) {
    // Sends pieces of 64 KiB until the client breaks off or the test sets the flag, so the body
    // has no end of its own.
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      std::string piece(64 * 1024, 'x');
      return !stop && sink.write(piece.data(), piece.size());
    });
  });
  endless.Start();
  UploadLogs(m_folder, true, endless.Url("/upload.php"));
  // Code 23 is libcurl's write error, raised when the write callback refuses data. The status is
  // already 200 because the header came before the body.
  EXPECT_TRUE(WaitUntil([&] { return Log().find("upload log error. code=23, response code=200") != std::string::npos; },
                        30s))
      << Log();
  // Ends the provider's loop so that the server's threads can finish.
  stop = true;
  SyncWithLogWriter();
}

// An empty list returns before "Temp" is created. A missing file gets further: opening and copying
// both fail, no source is left, and the folder exists but holds no archive.
TEST(MakeLogZip, NothingToPackGivesNoArchive) {
  TempDataDir data;
  EXPECT_EQ(MakeLogZip(data.Root().string(), {}), "");
  EXPECT_FALSE(fs::exists(data.Root() / "Temp"));
  EXPECT_EQ(MakeLogZip(data.Root().string(), {(data.Root() / "missing.log").string()}), "");
  EXPECT_TRUE(fs::is_empty(data.Root() / "Temp"));
}

}  // namespace
