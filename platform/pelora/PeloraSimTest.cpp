// The user web service against lumora-sim's account service: login, three months of
// classes, entering a class whose launch string the session accepts, a wrong password.
#include "CData.h"
#include "CSimProcess.h"
#include "PeloraTestSupport.h"
#include "TempDataDir.h"
#include "UserCommand.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Guards g_log, which the service's threads append to while a test may read it.
std::mutex g_logMutex;
std::string g_log;

void CaptureLog(int, const char* tag, const char* text) {
  std::lock_guard lock(g_logMutex);
  g_log += std::string(tag) + ": " + text + "\n";
}

// Starts a simulator and a service for each test. TearDown releases the service while the
// simulator and the window still exist. m_data is declared first and so destroyed last, after the
// simulator that was given a file in it.
class PeloraSimTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_sim = std::make_unique<CSimProcess>("test-account.json", m_data.Root() / "actions.jsonl");
    m_service = CreateUserlib(m_data.Root().c_str(), m_window.Handle(), 0, m_sim->HttpBase().c_str(), CaptureLog);
    ASSERT_NE(m_service, nullptr);
  }
  void TearDown() override {
    ReleaseUserlib(&m_service);
    EXPECT_EQ(m_service, nullptr);
  }

  UserResult Next() {
    auto result = NextResult(m_window, m_service);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // test goes on with a default UserResult.
    EXPECT_TRUE(result) << "no result";
    return result.value_or(UserResult{});
  }

  testsupport::TempDataDir m_data;
  std::unique_ptr<CSimProcess> m_sim;
  CMessageQueue m_window;
  CPelora* m_service = nullptr;
};

}  // namespace

TEST_F(PeloraSimTest, LoginMonthsAndEnteringAClassGiveAnAcceptedLaunchString) {
  m_service->LoginUser("student", "s3cret-pass", "");
  UserResult login = Next();
  ASSERT_EQ(login.command, USER_LOGIN);
  ASSERT_EQ(login.values.error, 0) << login.values.s0;
  EXPECT_EQ(login.values.s0, "5001");
  EXPECT_EQ(login.values.s1, "小明");
  EXPECT_EQ(login.values.s3, "student");
  EXPECT_FALSE(login.values.s4.empty());

  // The three months cross the end of a year.
  const int months[] = {202611, 202612, 202701};
  for (int month : months)
    m_service->RequestMonthClasses(month);
  std::vector<ClassRecord> all;
  for (int month : months) {
    UserResult classes = Next();
    ASSERT_EQ(classes.command, USER_MONTH_CLASSES);
    ASSERT_EQ(classes.values.error, 0) << classes.values.s0;
    EXPECT_EQ(classes.values.monthKey, month);  // in the order asked
    ASSERT_GE(classes.records.size(), 4u);
    for (const auto& record : classes.records) {
      EXPECT_LT(record.start, record.end);
      EXPECT_EQ(record.url.rfind(m_sim->HttpBase() + "/class/", 0), 0u) << record.url;
      // "HH:MM-HH:MM" has 5 + 1 + 5 = 11 characters.
      EXPECT_EQ(record.timeText.size(), 11u) << record.timeText;
      all.push_back(record);
    }
  }

  auto main = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.source == ClassRecord::kSourceMainBrand; });
  ASSERT_NE(main, all.end());
  m_service->EnterClassMain(*main);
  UserResult entered = Next();
  ASSERT_EQ(entered.command, USER_ENTER_CLASS_MAIN);
  ASSERT_EQ(entered.values.error, 0) << entered.values.s0;
  ASSERT_TRUE(CData::ParseWebParames(entered.values.s0.c_str())) << entered.values.s0;
  EXPECT_EQ(CData::Instance().GetClassId(), "1001");
  EXPECT_EQ(CData::Instance().GetUserId(), "5001");

  // The simulator is a process of its own and may write its action file later than it answers, so
  // the test polls.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    return testsupport::ReadFile(m_data.Root() / "actions.jsonl").find("enterClass") != std::string::npos;
  }));
  // The service is still alive and may log, hence the lock.
  std::lock_guard lock(g_logMutex);
  EXPECT_EQ(g_log.find("s3cret-pass"), std::string::npos) << "the password reached the log";
}

TEST_F(PeloraSimTest, WrongPasswordAndRequestsBeforeLoginAreErrorsWithText) {
  // No token yet, so the error comes from the service itself without a request to the simulator.
  m_service->RequestMonthClasses(202612);
  UserResult early = Next();
  EXPECT_EQ(early.command, USER_MONTH_CLASSES);
  EXPECT_NE(early.values.error, 0);
  EXPECT_FALSE(early.values.s0.empty());

  m_service->LoginUser("student", "wrong", "");
  UserResult refused = Next();
  EXPECT_EQ(refused.command, USER_LOGIN);
  EXPECT_NE(refused.values.error, 0);
  EXPECT_EQ(refused.values.s0, "用户名或密码错误");
  // PostError fills only the error flag and s0, so no token may appear here.
  EXPECT_EQ(refused.values.s4, "");
}
