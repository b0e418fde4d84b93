// The end of a sleep reaches a window as 536 / 7 when logind's signal arrives on the bus;
// tests run their own bus daemon and play logind on it.
#include "CResumeWatcher.h"
#include "CPaintManagerUI.h"
#include "ChildProcess.h"
#include "UITestDriver.h"
#include "WinMessages.h"
#include "WindowImplBase.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

// Keeps the wParam of each WM_POWERBROADCAST in order of arrival, then leaves the message to the
// base class, so recording does not change how the window behaves.
class CPowerWnd : public CWindowWnd {
public:
  std::wstring GetWindowClassName() const override { return L"PowerWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_POWERBROADCAST)
      received.push_back(wParam);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  std::vector<WPARAM> received;
};

class ResumeWatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test goes on without a bus.
    if (!std::filesystem::exists("/usr/bin/dbus-daemon"))
      GTEST_SKIP() << "dbus-daemon is not installed";
    testsupport::ProcessSpec spec;
    spec.program = "/usr/bin/dbus-daemon";
    // With --nofork the daemon stays the child process that m_daemon holds, and it prints its
    // address to standard output.
    spec.args = {"--session", "--nofork", "--print-address=1"};
    m_daemon = std::make_unique<testsupport::ChildProcess>(spec);
    // The line break shows that the whole address has been written; reading sooner could give only
    // a part of it.
    ASSERT_TRUE(m_daemon->WaitForOutput("\n", std::chrono::seconds(20))) << m_daemon->Stderr();
    m_address = m_daemon->Stdout();
    // Cuts the line end, so "unix:abc\n" becomes "unix:abc". With nothing but line ends, npos + 1
    // wraps to 0 and the address becomes empty.
    m_address.erase(m_address.find_last_not_of("\r\n") + 1);
    CPaintManagerUI::EnsureApplication();
    ASSERT_TRUE(m_window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10));
  }

  // The signal as logind sends it, from a connection that owns logind's name.
  void EmitPrepareForSleep(QDBusConnection& logind, bool starting) {
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
    signal << starting;
    ASSERT_TRUE(logind.send(signal));
  }

  // Members are destroyed in reverse order, so the window goes first and the daemon last.
  std::unique_ptr<testsupport::ChildProcess> m_daemon;
  std::string m_address;
  CPowerWnd m_window;
};

TEST_F(ResumeWatcherTest, WakingUpPostsTheResumeMessageAndGoingToSleepDoesNot) {
  QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(m_address), "logind");
  ASSERT_TRUE(logind.isConnected());
  // Owning the name is what makes this connection logind for the watcher.
  ASSERT_TRUE(logind.interface()->registerService("org.freedesktop.login1").isValid());
  {
    CResumeWatcher watcher(m_window.GetHWND(), m_address);
    ASSERT_TRUE(watcher.IsWatching());
    // Both signals leave on one connection and D-Bus keeps their order. Once the message for
    // waking up is there, the signal for going to sleep has already been through, so exactly one
    // entry shows it posted nothing.
    EmitPrepareForSleep(logind, true);
    EmitPrepareForSleep(logind, false);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !m_window.received.empty(); }));
    EXPECT_EQ(m_window.received, std::vector<WPARAM>{PBT_APMRESUMESUSPEND});
  }
  // Qt keeps connections under their name for the whole process, so each test drops its own.
  QDBusConnection::disconnectFromBus("logind");
}

TEST_F(ResumeWatcherTest, ASignalFromAnotherSenderIsIgnored) {
  // Sends the same signal but owns no name on the bus, so only the sender tells it apart.
  QDBusConnection impostor = QDBusConnection::connectToBus(QString::fromStdString(m_address), "impostor");
  QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(m_address), "logind2");
  ASSERT_TRUE(logind.interface()->registerService("org.freedesktop.login1").isValid());
  CResumeWatcher watcher(m_window.GetHWND(), m_address);
  EmitPrepareForSleep(impostor, false);
  // The real one afterwards: once it arrived, the impostor's (sent first) would have too.
  EmitPrepareForSleep(logind, false);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !m_window.received.empty(); }));
  // Pumps once more so that a second message, if one had been posted, would be counted too.
  uitest::PumpPending();
  EXPECT_EQ(m_window.received.size(), 1u);
  QDBusConnection::disconnectFromBus("impostor");
  QDBusConnection::disconnectFromBus("logind2");
}

TEST_F(ResumeWatcherTest, WithoutABusNothingIsWatched) {
  // No socket exists at this path, so the connection fails; the constructor still returns and
  // IsWatching reports the outcome.
  CResumeWatcher watcher(m_window.GetHWND(), "unix:path=/nonexistent/bus");
  EXPECT_FALSE(watcher.IsWatching());
}

}  // namespace
