// Answers that are not what the account service promises become errors with a text.
#include "LoopbackHttpServer.h"
#include "PeloraTestSupport.h"
#include "TempDataDir.h"
#include "UserCommand.h"

#include <gtest/gtest.h>

namespace {

struct BadAnswer {
  int status;
  const char* body;
  const char* expected;  // the error text, or a part of it
};

}  // namespace

TEST(PeloraHttpTest, BadLoginAnswersAreErrors) {
  const BadAnswer answers[] = {
      {500, "oops", "服务器错误(500)"},
      {403, R"({"message":"账号已停用"})", "账号已停用"},
      {200, "not json at all", "json error"},
      {200, "[1,2,3]", "json error"},
      {200, R"({"name":"no token"})", "json error"},
  };
  testsupport::TempDataDir data;
  for (const auto& answer : answers) {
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
    EXPECT_NE(result->values.error, 0) << answer.body;
    EXPECT_NE(result->values.s0.find(answer.expected), std::string::npos) << result->values.s0;
    ReleaseUserlib(&service);
  }
}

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

TEST(PeloraHttpTest, CreateNeedsFolderAndService) {
  CMessageQueue window;
  EXPECT_EQ(CreateUserlib("", window.Handle(), 0, "http://x", nullptr), nullptr);
  EXPECT_EQ(CreateUserlib("/tmp", window.Handle(), 0, nullptr, nullptr), nullptr);
  CPelora* none = nullptr;
  ReleaseUserlib(&none);
  ReleaseUserlib(nullptr);
}
