/*
 * Stores settings as text in ini files and keeps no values in memory. Both setters end in
 * SetString, which writes the data-folder file and then, when the program folder is writable, its
 * copy. User settings are read back from the data-folder file alone, while update settings come
 * from another folder and have no setter here.
 */
#include "CSettings.h"

#include "AppPaths.h"
#include "CIniFile.h"
#include "CLogFile.h"

#include <unistd.h>

namespace {
constexpr char kSection[] = "LumoraStu";
constexpr char kUpdateSection[] = "Lumora";

// An installed program folder belongs to the system and the student cannot write it; the
// mirror is then left out, said once.
bool MirrorWritable() {
  // The static runs this check on the first call and keeps the answer for the process, so a folder
  // created or made writable later changes nothing. A missing folder also counts as not writable.
  static const bool writable = [] {
    std::string folder = GetInstallDataFolder();
    if (::access(folder.c_str(), W_OK) == 0)
      return true;
    TheLog().Write(1, "CSettings::SetString", "%s cannot be written: settings are not mirrored there", folder.c_str());
    return false;
  }();
  return writable;
}
}  // namespace

int CSettings::GetInt(const char* key, int defaultValue) {
  return CIniFile::ReadInt(GetConfigPath(false), kSection, key, defaultValue);
}

std::wstring CSettings::GetString(const char* key, std::wstring_view defaultValue, std::size_t bufferLength) {
  return CIniFile::ReadString(GetConfigPath(false), kSection, key, defaultValue, bufferLength);
}

void CSettings::SetString(const char* key, std::wstring_view value) {
  CIniFile::WriteString(GetConfigPath(false), kSection, key, value);
  if (MirrorWritable())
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
