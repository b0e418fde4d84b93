/*
 * Prepares the test process before the first test runs: a global gtest environment creates a
 * temporary data folder, writes deployment settings into it, selects server environment 0 and
 * opens the log. LogTail depends on that log: it notes the log's size when constructed and later
 * returns only what was added after that point.
 */
#include "ChatTestEnvironment.h"

#include "AppPaths.h"
#include "CLogFile.h"
#include "ServerEnvironment.h"
#include "TempDataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace chattest {

const char* const kPictureBase = "http://pics.test:8080/chat+faces(1)/";

namespace {

std::string LogPath() { return GetDataFolder() + "/LumoraStu.log"; }

class ChatTestEnvironment : public testing::Environment {
public:
  void SetUp() override {
    m_dir = std::make_unique<testsupport::TempDataDir>();
    const auto deploy = m_dir->Root() / "deploy.ini";
    testsupport::WriteFile(deploy, std::string("[Env0]\nChatPicture=") + kPictureBase + "\n");
    setenv("LUMORA_DEPLOY", deploy.c_str(), 1);
    // Without an install template beside the tests nothing creates the folder the log needs.
    std::filesystem::create_directories(m_dir->DataHome() / "LumoraStu");
    GetDataFolder();
    SetServerEnvironment(0);
    TheLog();
  }

  void TearDown() override { m_dir.reset(); }

private:
  std::unique_ptr<testsupport::TempDataDir> m_dir;
};

// Registered during static initialisation, before the tests run. gtest takes ownership and deletes
// the object, so it must not be freed here.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ChatTestEnvironment);

}  // namespace

LogTail::LogTail() : m_start(testsupport::ReadFile(LogPath()).size()) {}

std::string LogTail::Text() const { return testsupport::ReadFile(LogPath()).substr(m_start); }

}  // namespace chattest
