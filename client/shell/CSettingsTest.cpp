/*
 * Checks the settings, and the autostart switch stored among them, against real files in a
 * temporary home. The suite shares that home, and SetUp deletes the data-folder settings file so
 * that each test starts from defaults. Tests either write through CSettings and look at the raw
 * file, or lay down a file by hand and read it back. Many reads pass a default that differs from
 * the expected value, so a stored value cannot be confused with a missing key.
 */
#include "CSettings.h"

#include "AppPaths.h"
#include "CAutoStart.h"
#include "CIniFile.h"
#include "ServerEnvironment.h"
#include "TempDataDir.h"

#include <gtest/gtest.h>

using testsupport::ReadFile;
using testsupport::TempDataDir;
using testsupport::WriteFile;

namespace {

// The data folder is resolved once per process, so every test here shares one home.
class SettingsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Has to come before the first settings call, since the folder is then resolved for good.
    s_home = new TempDataDir;
    std::filesystem::create_directories(s_home->DataHome() / "LumoraStu");
  }
  static void TearDownTestSuite() { delete s_home; }
  void SetUp() override { std::filesystem::remove(CSettings::GetConfigPath(false)); }

  static TempDataDir* s_home;
};
TempDataDir* SettingsTest::s_home = nullptr;

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
  EXPECT_EQ(CSettings::GetConfigPath(false), (s_home->DataHome() / "LumoraStu" / "config.ini").string());
  EXPECT_EQ(CSettings::GetInt(SettingKey::LoginType, 2), 2);
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseTip, 1), 1);
  EXPECT_EQ(CSettings::GetString(SettingKey::UploadLogTime, L"0"), L"0");
  EXPECT_EQ(GetServerEnvironment(), 2);
}

TEST_F(SettingsTest, WriteGoesToTheDataFileAndTheMirror) {
  // The mirror is the test programs' shared install template: other test programs copy it
  // on a first run, so it exists only while this test needs it.
  std::filesystem::create_directories(GetInstallDataFolder());
  // MirrorWritable keeps its first answer, so the folder must exist before the first write of the
  // process; otherwise the mirror would stay off here too.
  CSettings::SetInt(SettingKey::NetLine, 2);
  // Read before the folder is removed; the checks on the copy then work on this text.
  std::string mirror = ReadFile(CSettings::GetConfigPath(true));
  std::filesystem::remove_all(GetInstallDataFolder());
  EXPECT_EQ(CSettings::GetInt(SettingKey::NetLine, 0), 2);
  EXPECT_NE(ReadFile(CSettings::GetConfigPath(false)).find("[LumoraStu]\nNetLine=2\n"), std::string::npos);
  EXPECT_NE(mirror.find("NetLine=2\n"), std::string::npos);
}

TEST_F(SettingsTest, KeysAreCaseInsensitiveAndGarbageLinesAreSkipped) {
  WriteFile(CSettings::GetConfigPath(false),
            "\x01\xff binary junk\n= no key\njust words\n[lumorastu]\nnetline = 5 \nProxyAddr=h:1\n"
            "also junk\nCamera=3abc\nMic=abc\n[Other]\nNetLine=9\n");
  // "[lumorastu]" and "netline = 5 " match despite case and blanks, and the 9 under [Other] does
  // not leak in.
  EXPECT_EQ(CSettings::GetInt("NetLine", 0), 5);
  EXPECT_EQ(CSettings::GetString(SettingKey::ProxyAddr, L""), L"h:1");
  EXPECT_EQ(CSettings::GetInt(SettingKey::Camera, 0), 3);
  // A key that is present but holds no digits gives 0, not the default 7; "3abc" above gives its
  // leading 3.
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mic, 7), 0);
  CSettings::SetString(SettingKey::UserName, L"张三");
  EXPECT_EQ(CSettings::GetString(SettingKey::UserName, L""), L"张三");
  // Writing UserName into the untidy file must leave the values already there readable.
  EXPECT_EQ(CSettings::GetInt("NetLine", 0), 5);
}

TEST_F(SettingsTest, LongValuesAreCutToTheBuffer) {
  std::wstring long60(60, L'长');
  CSettings::SetString(SettingKey::ProxyAddr, long60);
  // A buffer of 50 includes the terminator, so 49 of the 60 characters remain.
  EXPECT_EQ(CSettings::GetString(SettingKey::ProxyAddr, L""), std::wstring(49, L'长'));
  // UserSid is not in the file, so this shows that a default is cut as well: a buffer of 10 leaves
  // 9.
  EXPECT_EQ(CSettings::GetString(SettingKey::UserSid, long60, 10), std::wstring(9, L'长'));
  EXPECT_EQ(CSettings::GetString(SettingKey::ProxyAddr, L"", 0), L"");
}

TEST_F(SettingsTest, UpdateSettingsComeFromTheSiblingFolder) {
  WriteFile(s_home->DataHome() / "Lumora" / "config.ini", "[Lumora]\nUpdateSvr=http://u:39999\n");
  EXPECT_EQ(CSettings::GetUpdateSetting(SettingKey::UpdateSvr, L"d"), L"http://u:39999");
  EXPECT_EQ(CSettings::GetUpdateSetting(SettingKey::AppName, L"d"), L"d");
}

TEST_F(SettingsTest, AutoStartEntryFollowsTheSwitch) {
  ASSERT_TRUE(CAutoStart::Enable());
  EXPECT_EQ(CAutoStart::EntryPath(), (s_home->ConfigHome() / "autostart" / "LumoraStu.desktop").string());
  std::string entry = ReadFile(CAutoStart::EntryPath());
  EXPECT_NE(entry.find("Exec=" + GetProgramFolder() + "/lumora --login\n"), std::string::npos) << entry;
  EXPECT_EQ(CSettings::GetInt(SettingKey::AutoStart, 0), 1);
  ASSERT_TRUE(CAutoStart::Disable());
  EXPECT_FALSE(CAutoStart::IsEnabled());
  // With 1 as the default, a result of 0 proves that Disable stored the value instead of deleting
  // the key.
  EXPECT_EQ(CSettings::GetInt(SettingKey::AutoStart, 1), 0);
  // Disabling again with no entry left still counts as success.
  EXPECT_TRUE(CAutoStart::Disable());
}

TEST_F(SettingsTest, AutoStartFailuresLeaveTheSettingAlone) {
  // A folder in place of the entry cannot be replaced by a file, even by root.
  std::filesystem::create_directories(CAutoStart::EntryPath() + "/blocker");
  EXPECT_FALSE(CAutoStart::Enable());
  EXPECT_FALSE(CAutoStart::Disable());
  // SetUp removed the settings file, so getting the default 7 back means neither failed call wrote
  // the key.
  EXPECT_EQ(CSettings::GetInt(SettingKey::AutoStart, 7), 7);
  std::filesystem::remove_all(CAutoStart::EntryPath());
  std::string log = ReadFile(s_home->DataHome() / "LumoraStu" / "LumoraStu.log");
  EXPECT_NE(log.find("]CSettingAppDlg::Notify:\t\tRegSetValueEx failed: 21\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("]CSettingAppDlg::Notify:\t\tRegDeleteValue failed: 21\r\n"), std::string::npos) << log;
}

}  // namespace
