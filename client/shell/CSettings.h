#pragma once
// The client's user settings: section "LumoraStu" of <data folder>/config.ini, every
// write mirrored into <program folder>/LumoraStu/config.ini (never read). There is no
// cache: every read goes to the file.
#include <cstddef>
#include <string>
#include <string_view>

namespace SettingKey {
constexpr char LoginType[] = "LoginType";          // int, 2
constexpr char ProxyAddr[] = "ProxyAddr";          // text, 50
constexpr char UploadLogTime[] = "UploadLogTime";  // text, 50, "0"
constexpr char ShowPreview[] = "ShowPreview";      // int
constexpr char NetLine[] = "NetLine";              // int, 0
constexpr char IsCloseExit[] = "IsCloseExit";      // int, kIsCloseExitDefault
// Closing the class list minimises it to the tray until the student chooses to exit: both
// dialogs and the close itself read one default.
constexpr int kIsCloseExitDefault = 0;
constexpr char IsCloseTip[] = "IsCloseTip";        // int, 1
constexpr char AutoStart[] = "AutoStart";          // int, 0
constexpr char SavePawd[] = "SavePawd";            // int, 1
constexpr char AutoLogin[] = "AutoLogin";          // int, 0
constexpr char UserName[] = "UserName";            // text, 50
constexpr char UserPawd[] = "UserPawd";            // text, 50, protected form only
constexpr char UserSid[] = "UserSid";              // text, 50
constexpr char DownloadURL[] = "DownloadURL";      // text
constexpr char Mp3Mic[] = "Mp3Mic";                // int, 0
constexpr char Bandwidth[] = "Bandwidth";          // int, 0
constexpr char Mic[] = "Mic";                      // int, 0
constexpr char Camera[] = "Camera";                // int, 0

// Section "Lumora" of the update settings file.
constexpr char UpdateSvr[] = "UpdateSvr";  // text, 50, default: the deployment's update server
constexpr char AppName[] = "AppName";      // text, 50
}  // namespace SettingKey

// The read buffer of the text keys, in characters including the terminator.
constexpr std::size_t kSettingTextLength = 50;

class CSettings {
public:
  static int GetInt(const char* key, int defaultValue);
  static std::wstring GetString(const char* key, std::wstring_view defaultValue,
                                std::size_t bufferLength = kSettingTextLength);

  // Data-folder file first, then the mirror; a failure of either is not reported.
  static void SetString(const char* key, std::wstring_view value);
  static void SetInt(const char* key, int value);

  // The data-folder file, or with `mirror` the install folder's copy.
  static std::string GetConfigPath(bool mirror);

  // Section "Lumora" of $XDG_DATA_HOME/Lumora/config.ini, read only.
  static std::wstring GetUpdateSetting(const char* key, std::wstring_view defaultValue);
};
