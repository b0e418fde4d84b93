/*
 * Checks the deployment settings with INI files in temporary folders: defaults without a file,
 * overrides of single keys, and the environment variable. Most checks build their own object from
 * an explicit path; only the last test touches the process-wide instance.
 */
#include "CDeploySettings.h"

#include "TempDataDir.h"

#include <gtest/gtest.h>

using testsupport::TempDataDir;
using testsupport::WriteFile;

namespace {

TEST(DeploySettingsTest, DefaultsPointEnvironmentZeroAtThisMachine) {
  TempDataDir dir;
  CDeploySettings settings((dir.Root() / "absent.ini").string());
  for (int kind = 0; kind < kServiceKindCount; ++kind)
    EXPECT_NE(settings.ServiceAddress(0, kind).find("127.0.0.1"), std::string::npos) << kind;
  EXPECT_NE(settings.ServiceAddress(2, kServiceRoom).find("/tproxy|"), std::string::npos);
  // The first index past each table and a negative one must be caught by the range checks.
  EXPECT_EQ(settings.ServiceAddress(3, 0), "");
  EXPECT_EQ(settings.ServiceAddress(0, 6), "");
  EXPECT_EQ(settings.ServiceAddress(-1, 0), "");
  EXPECT_EQ(settings.AccountBase(0), "http://127.0.0.1:39180");
  EXPECT_EQ(settings.AccountBase(3), "");
  EXPECT_FALSE(settings.ProxyHost().empty());
  EXPECT_EQ(settings.PasswordKey().size(), 8u);
}

TEST(DeploySettingsTest, FileOverridesSingleKeys) {
  TempDataDir dir;
  // The stray first line must not stop the parser, and the lower-case [deploy] must still match
  // the section "Deploy".
  WriteFile(dir.Root() / "deploy.ini",
            "junk\n[Env2]\nChat=chat.test:1/chatserver\n[deploy]\nProxyHost=p.test\nPasswordKey=k\n");
  CDeploySettings settings((dir.Root() / "deploy.ini").string());
  // An object without a file serves as the reference, so untouched keys are compared without
  // repeating their default texts.
  CDeploySettings defaults((dir.Root() / "absent.ini").string());
  EXPECT_EQ(settings.ServiceAddress(2, kServiceChat), "chat.test:1/chatserver");
  EXPECT_EQ(settings.ServiceAddress(2, kServiceRoom), defaults.ServiceAddress(2, kServiceRoom));
  EXPECT_EQ(settings.ProxyHost(), "p.test");
  EXPECT_EQ(settings.PasswordKey(), "k");
  EXPECT_EQ(settings.UpdateServer(), defaults.UpdateServer());
}

TEST(DeploySettingsTest, EnvironmentVariableNamesTheFile) {
  TempDataDir dir;
  WriteFile(dir.Root() / "d.ini", "[Deploy]\nDiagnosticCode=ABC\n");
  // Must come before the first Get in this process, because that call fixes the instance for good.
  setenv("LUMORA_DEPLOY", (dir.Root() / "d.ini").c_str(), 1);
  EXPECT_EQ(CDeploySettings::DefaultPath(), (dir.Root() / "d.ini").string());
  EXPECT_EQ(CDeploySettings::Get().DiagnosticCode(), "ABC");
  unsetenv("LUMORA_DEPLOY");
}

}  // namespace
