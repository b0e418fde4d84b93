// The screen kept on through the desktop's service: each test runs its own session bus and
// plays the service (or the portal, or nothing) on it with fake_screensaver.
#include "CScreenSaverInhibitor.h"
#include "ToolkitTestEnv.h"

#include "ChildProcess.h"
#include "TextPattern.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ProcessSpec spec;
    spec.program = "/usr/bin/dbus-daemon";
    spec.args = {"--session", "--nofork", "--print-address=1"};
    m_daemon = std::make_unique<testsupport::ChildProcess>(spec);
    ASSERT_TRUE(m_daemon->WaitForOutput("\n", 20s)) << m_daemon->Stderr();
    m_address = m_daemon->Stdout();
    m_address.erase(m_address.find_last_not_of("\r\n") + 1);
    toolkittest::EnsureApp();
  }

  // Starts the fake desktop service in `mode` ("screensaver" or "portal").
  testsupport::ChildProcess& Serve(const std::string& mode) {
    m_service = std::make_unique<testsupport::ChildProcess>(
        testsupport::ProcessSpec{FAKE_SCREENSAVER, {mode}, {{"DBUS_SESSION_BUS_ADDRESS", m_address}}, {}});
    EXPECT_TRUE(m_service->WaitForOutput("ready\n", 20s)) << m_service->Stderr();
    return *m_service;
  }

  std::unique_ptr<testsupport::ChildProcess> m_daemon;
  std::unique_ptr<testsupport::ChildProcess> m_service;
  std::string m_address;
};

TEST_F(ScreenSaverInhibitorTest, TheDesktopsServiceOrItsPortalKeepsTheScreenOnUntilReleased) {
  struct Case {
    const char* mode;
    const char* taken;        // what the service heard on Inhibit
    const char* releaseCall;  // and on Release
    const char* released;
  };
  const Case cases[] = {
      {"screensaver", R"(^ready\nInhibit lumora 正在上课 -> (\d+)\n$)", "UnInhibit", R"(\nUnInhibit 41\n$)"},
      {"portal", R"(^ready\nPortalInhibit 8 正在上课 -> /org/freedesktop/portal/desktop/request/fake/1\n$)",
       "Close", R"(\nClose /org/freedesktop/portal/desktop/request/fake/1\n$)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testsupport::ChildProcess& service = Serve(c.mode);
    {
      CScreenSaverInhibitor inhibitor(m_address);
      EXPECT_TRUE(inhibitor.Inhibit("正在上课"));
      EXPECT_TRUE(inhibitor.IsHeld());
      EXPECT_TRUE(inhibitor.Inhibit("正在上课")) << "held once, asked once";
      // The service's answer may come back before its line has reached the test through the pipe.
      auto heard = [&](const char* pattern) {
        return testsupport::WaitUntil([&] { return testsupport::TextPattern(pattern).Finds(service.Stdout()); });
      };
      EXPECT_TRUE(heard(c.taken)) << service.Stdout();
      inhibitor.Release();
      EXPECT_FALSE(inhibitor.IsHeld());
      EXPECT_TRUE(service.WaitForOutput(c.releaseCall, 20s));
      EXPECT_TRUE(heard(c.released)) << service.Stdout();
      inhibitor.Release();
    }
    // Going away while held hands the screen back too.
    {
      CScreenSaverInhibitor inhibitor(m_address);
      ASSERT_TRUE(inhibitor.Inhibit("正在上课"));
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] {
      std::string heard = service.Stdout();
      return std::count(heard.begin(), heard.end(), '\n') == 5;
    })) << service.Stdout();
    m_service.reset();
  }
}

TEST_F(ScreenSaverInhibitorTest, WithoutAnyServiceOneLineIsLoggedAndNothingIsHeld) {
  toolkittest::CLogCatcher log;
  for (int i = 0; i < 3; ++i) {
    CScreenSaverInhibitor inhibitor(m_address);
    EXPECT_FALSE(inhibitor.Inhibit("正在上课"));
    EXPECT_FALSE(inhibitor.IsHeld());
  }
  EXPECT_EQ(log.Count("nor the desktop portal keeps the screen on"), 1) << "once per process";
}

}  // namespace
