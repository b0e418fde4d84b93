#include "CSettings.h"

#include "AppPaths.h"
#include "CIniFile.h"

namespace {
constexpr char kSection[] = "LumoraStu";
constexpr char kUpdateSection[] = "Lumora";
}  // namespace

int CSettings::GetInt(const char* key, int defaultValue) {
  return CIniFile::ReadInt(GetConfigPath(false), kSection, key, defaultValue);
}

std::wstring CSettings::GetString(const char* key, std::wstring_view defaultValue, std::size_t bufferLength) {
  return CIniFile::ReadString(GetConfigPath(false), kSection, key, defaultValue, bufferLength);
}

void CSettings::SetString(const char* key, std::wstring_view value) {
  CIniFile::WriteString(GetConfigPath(false), kSection, key, value);
  CIniFile::WriteString(GetConfigPath(true), kSection, key, value);
}

void CSettings::SetInt(const char* key, int value) { SetString(key, std::to_wstring(value)); }

std::string CSettings::GetConfigPath(bool mirror) {
  return (mirror ? GetInstallDataFolder() : GetDataFolder()) + "/config.ini";
}

std::wstring CSettings::GetUpdateSetting(const char* key, std::wstring_view defaultValue) {
  return CIniFile::ReadString(GetUpdateDataFolder() + "/config.ini", kUpdateSection, key, defaultValue,
                              kSettingTextLength);
}
