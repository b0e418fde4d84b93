// Answers that are not what the account service promises become errors with a text.
#include "LoopbackHttpServer.h"
#include "PeloraTestSupport.h"
#include "TempDataDir.h"
#include "UserCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// One prepared HTTP answer and the text that the login error made from it must contain.
struct BadAnswer {
  int status;
  std::string body;
  const char* expected;  // the error text, or a part of it
};

// Sets (or, with nothing, removes) an environment variable for one scope.
class ScopedEnv {
public:
  // Keeps the name as a pointer, so it must outlive the object; a literal does. The old value is
  // copied, because setenv may invalidate what getenv returned.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    Set(value);
  }
  // An empty m_old means the variable was not set before, so it is removed again rather than set
  // to "".
  ~ScopedEnv() { Set(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(m_name, value->c_str(), 1);
    else
      unsetenv(m_name);
  }

  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace

// The cases cover an HTTP error without and with a message from the server, a body that is not
// JSON, JSON that is not an object, an object without token and userId, and 200000 nested arrays,
// which must end in an error and not exhaust the stack.
TEST(PeloraHttpTest, BadLoginAnswersAreErrors) {
  const BadAnswer answers[] = {
      {500, "oops", "服务器错误(500)"},
      {403, R"({"message":"账号已停用"})", "账号已停用"},
      {200, "not json at all", "json error"},
      {200, "[1,2,3]", "json error"},
      {200, R"({"name":"no token"})", "json error"},
      {200, R"({"token":"t","pad":)" + std::string(200000, '[') + std::string(200000, ']') + "}", "json error"},
  };
  testsupport::TempDataDir data;
  for (const auto& answer : answers) {
    // Each answer gets its own server, window and service, so no result or token carries over to
    // the next case.
    testsupport::LoopbackHttpServer server;
    server.Server().Post("/account/login", [&](const auto&, auto& response) {
      response.status = answer.status;
      response.set_content(answer.body, "application/json");
    });
    server.Start();
    std::string base = server.Url("");
    CMessageQueue window;
    CPelora* service = CreateUserlib(data.Root().c_str(), window.Handle(), 0, base.c_str(), nullptr);
    service->LoginUser("u", "p", "");
    auto result = NextResult(window, service);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->command, USER_LOGIN);
    // Prints only the first 80 characters, as the nested body is over 400000 long.
    EXPECT_NE(result->values.error, 0) << answer.body.substr(0, 80);
    EXPECT_NE(result->values.s0.find(answer.expected), std::string::npos) << result->values.s0;
    ReleaseUserlib(&service);
  }
}

// A count that is missing or not a number must not cost the class itself: all three entries come
// back, with 0, 0 and 36 sign-ups.
TEST(PeloraHttpTest, ClassesWithoutOrWithABadSignUpCountCountNoSignUps) {
  testsupport::TempDataDir data;
  testsupport::LoopbackHttpServer server;
  server.Server().Post("/account/login", [&](const auto&, auto& response) {
    response.set_content(R"({"token":"t","userId":"5001","name":"n"})", "application/json");
  });
  server.Server().Get("/account/classes", [&](const auto&, auto& response) {
    response.set_content(R"({"month":202612,"classes":[{"url":"http://h/class/1","start":1,"end":2},)"
                         R"({"url":"http://h/class/2","start":1,"end":2,"signUps":"many"},)"
                         R"({"url":"http://h/class/3","start":1,"end":2,"signUps":36}]})",
                         "application/json");
  });
  server.Start();
  std::string base = server.Url("");
  CMessageQueue window;
  CPelora* service = CreateUserlib(data.Root().c_str(), window.Handle(), 0, base.c_str(), nullptr);
  // Needed first: without a token RequestMonthClasses reports an error and never asks the server.
  service->LoginUser("u", "p", "");
  auto login = NextResult(window, service);
  ASSERT_TRUE(login);
  ASSERT_EQ(login->values.error, 0) << login->values.s0;
  service->RequestMonthClasses(202612);
  auto result = NextResult(window, service);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->command, USER_MONTH_CLASSES);
  ASSERT_EQ(result->records.size(), 3u);
  EXPECT_EQ(result->records[0].signUps, 0);
  EXPECT_EQ(result->records[1].signUps, 0);
  EXPECT_EQ(result->records[2].signUps, 36);
  ReleaseUserlib(&service);
}

// Nothing is expected to listen on port 1 of the loopback address, so the connection fails before
// there is any HTTP answer.
TEST(PeloraHttpTest, UnreachableServiceIsAnError) {
  testsupport::TempDataDir data;
  CMessageQueue window;
  CPelora* service = CreateUserlib(data.Root().c_str(), window.Handle(), 0, "http://127.0.0.1:1", nullptr);
  service->LoginUser("u", "p", "");
  auto result = NextResult(window, service);
  ASSERT_TRUE(result);
  EXPECT_NE(result->values.error, 0);
  EXPECT_NE(result->values.s0.find("网络错误"), std::string::npos) << result->values.s0;
  ReleaseUserlib(&service);
}

// An empty folder or a null service address gives no object. Releasing a null object or a null
// pointer must do nothing.
TEST(PeloraHttpTest, CreateNeedsFolderAndService) {
  CMessageQueue window;
  EXPECT_EQ(CreateUserlib("", window.Handle(), 0, "http://x", nullptr), nullptr);
  EXPECT_EQ(CreateUserlib("/tmp", window.Handle(), 0, nullptr, nullptr), nullptr);
  CPelora* none = nullptr;
  ReleaseUserlib(&none);
  ReleaseUserlib(nullptr);
}

// Only a server whose certificate the trusted CAs vouch for gets the login; trusting a
// test CA never switches verification off.
TEST(PeloraHttpTest, HttpsLoginVerifiesTheServer) {
  testsupport::TempDataDir data;
  std::filesystem::create_directories(data.Root() / "served");
  std::filesystem::create_directories(data.Root() / "other");
  // Two separate certificates for the same address; the server presents only the first. The second
  // shows that naming some CA file is not enough, it has to match.
  auto served = testsupport::MakeLoopbackCertificate(data.Root() / "served");
  auto other = testsupport::MakeLoopbackCertificate(data.Root() / "other");
  testsupport::LoopbackHttpServer server(served.cert, served.key);
  std::atomic<int> logins{0};
  server.Server().Post("/account/login", [&](const auto&, auto& response) {
    ++logins;
    response.set_content(R"({"userId":"42","name":"Ann","avatar":"a.png","account":"ann","token":"t-1"})",
                         "application/json");
  });
  server.Start();
  std::string base = server.Url("");
  // Makes sure the cases really run over TLS; with plain HTTP no certificate would be checked.
  ASSERT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << base;

  struct Case {
    std::optional<std::string> caFile;  // PELORA_CA_FILE
    const char* error;                  // a part of the error text; null: logged in
  };
  // No CA file, the wrong certificate and a missing file must each fail with their own error text;
  // only the server's own certificate lets the login through.
  const Case cases[] = {
      {std::nullopt, "SSL certificate problem: self-signed certificate"},
      {other.cert, "SSL certificate problem: self-signed certificate"},
      {(data.Root() / "missing.pem").string(), "error setting certificate file"},
      {served.cert, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caFile.value_or("(unset)"));
    // Must stand before CreateUserlib, which reads the variable once. The old value returns at the
    // end of each round, after the service is released.
    ScopedEnv trust("PELORA_CA_FILE", c.caFile);
    CMessageQueue window;
    CPelora* service = CreateUserlib(data.Root().c_str(), window.Handle(), 0, base.c_str(), nullptr);
    service->LoginUser("ann", "p", "");
    auto result = NextResult(window, service);
    // Released before the assertions, because a failing ASSERT_TRUE leaves the test at once and
    // would leave the service and its thread behind.
    ReleaseUserlib(&service);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->command, USER_LOGIN);
    if (c.error) {
      EXPECT_NE(result->values.error, 0);
      EXPECT_NE(result->values.s0.find(c.error), std::string::npos) << result->values.s0;
    } else {
      EXPECT_EQ(result->values.error, 0) << result->values.s0;
      EXPECT_EQ(result->values.s0, "42");
      EXPECT_EQ(result->values.s4, "t-1");
    }
  }
  // Counts what reached the handler: of four attempts only the last one, so the three refused
  // connections never delivered the user name and password.
  EXPECT_EQ(logins.load(), 1);
}
