/*
 * Loads a fixed set of strings from an INI file in the constructor and afterwards only hands them
 * out. Read fetches each value through CIniFile and supplies the compiled-in default, so even an
 * absent file yields a complete object. Values that differ by environment come from the sections
 * Env0 to Env2, the others from Deploy. Get shares one instance built from DefaultPath, while the
 * constructor accepts any other path.
 */
#include "CDeploySettings.h"

#include "AppPaths.h"
#include "CIniFile.h"
#include "TextConv.h"

#include <cstdlib>

namespace {

constexpr char kSection[] = "Deploy";
// Passed as the buffer length, which includes the terminator, so a value or default is cut to 4095
// wide characters before it is converted to UTF-8.
constexpr std::size_t kUnlimited = 4096;

// The order must follow ServiceKind, because the constructor uses one kind number for this table
// and for the columns of kServiceDefaults: index 2 is kServiceChat, read from the key "Chat". A
// new kind needs an entry in both tables, since a left-out initialiser becomes a null pointer
// without a compile error.
constexpr const char* kServiceKeys[kServiceKindCount] = {"Room",         "ClassCtrl",   "Chat",
                                                         "Music",        "ChatPicture", "VoiceUpload"};

// Environment 0 is the simulator on this machine; 1 and 2 are the laboratory and the
// public service.
constexpr const char* kServiceDefaults[kEnvironmentCount][kServiceKindCount] = {
    {"127.0.0.1:39181/proxy|127.0.0.1:39181/media|127.0.0.1:39181/docsvr",
     "http://127.0.0.1:39180/set/set.xml", "127.0.0.1:39181/chatserver", "http://127.0.0.1:39180",
     "http://127.0.0.1:39180/liveclass/teacher/assets/images/chat/", "http://127.0.0.1:39180/upload"},
    {"room.lab.lumora.example:8090/proxy|room.lab.lumora.example:8090/media|room.lab.lumora.example:8090/docsvr",
     "https://cdn.lab.lumora.example/set/set.xml", "chat.lab.lumora.example:8091/chatserver",
     "https://music.lab.lumora.example", "https://www.lab.lumora.example/liveclass/teacher/assets/images/chat/",
     "https://upload.lab.lumora.example/upload"},
    {"room.lumora.example:8090/tproxy|room.lumora.example:8090/media|room.lumora.example:8090/docsvr",
     "https://cdn.lumora.example/set/set.xml", "chat.lumora.example:8091/chatserver", "https://music.lumora.example",
     "https://www.lumora.example/liveclass/teacher/assets/images/chat/", "https://upload.lumora.example/upload"},
};

constexpr const char* kAccountDefaults[kEnvironmentCount] = {
    "http://127.0.0.1:39180", "https://account.lab.lumora.example", "https://account.lumora.example"};

// CIniFile works with wide strings, so the default is widened on the way in and the result
// narrowed on the way out. Each call opens and parses the file again.
std::string Read(const std::string& path, const char* section, const char* key, const char* defaultValue) {
  return WideToUtf8(CIniFile::ReadString(path, section, key, Utf8ToWide(defaultValue), kUnlimited));
}

}  // namespace

// The local static is built once, also when several threads arrive together. LUMORA_DEPLOY is
// therefore consulted on the first call only, and later changes to it or to the file have no
// effect on this instance.
const CDeploySettings& CDeploySettings::Get() {
  static const CDeploySettings settings(DefaultPath());
  return settings;
}

std::string CDeploySettings::DefaultPath() {
  const char* overridden = std::getenv("LUMORA_DEPLOY");
  // A variable that is set but empty counts as not set.
  if (overridden && *overridden)
    return overridden;
  return GetProgramFolder() + "/deploy.ini";
}

CDeploySettings::CDeploySettings(const std::string& iniPath) {
  for (int env = 0; env < kEnvironmentCount; ++env) {
    std::string section = "Env" + std::to_string(env);
    for (int kind = 0; kind < kServiceKindCount; ++kind)
      m_services[env][kind] = Read(iniPath, section.c_str(), kServiceKeys[kind], kServiceDefaults[env][kind]);
    m_accountBases[env] = Read(iniPath, section.c_str(), "Account", kAccountDefaults[env]);
  }
  // A default replaces a missing key, not an empty one: "ProxyHost=" in the file gives an empty
  // host.
  m_proxyHost = Read(iniPath, kSection, "ProxyHost", "proxy.lumora.example");
  m_updateServer = Read(iniPath, kSection, "UpdateServer", "http://update.lumora.example:39999");
  m_logUploadUrl = Read(iniPath, kSection, "LogUploadUrl", "http://update.lumora.example/upload.php");
  m_helpPageUrl = Read(iniPath, kSection, "HelpPageUrl", "https://www.lumora.example/help/help-mirova.html?app=1");
  m_downloadUrl = Read(iniPath, kSection, "DownloadUrl", "https://www.lumora.example/download");
  m_webSiteUrl = Read(iniPath, kSection, "WebSiteUrl", "https://www.lumora.example");
  m_webSiteLabel = Read(iniPath, kSection, "WebSiteLabel", "官方网站");
  m_supportPhone = Read(iniPath, kSection, "SupportPhone", "400-000-0000");
  m_supportText = Read(iniPath, kSection, "SupportText", "技术支持：400-000-0000");
  m_diagnosticCode = Read(iniPath, kSection, "DiagnosticCode", "7F4C9E21-5A3B-4D8E-B6C0-1E2F3A4B5C6D");
  m_passwordKey = Read(iniPath, kSection, "PasswordKey", "Lm8s2Qv7");
}

// Returns a copy, which lets an index outside the table yield an empty string instead of a
// reference to nothing.
std::string CDeploySettings::ServiceAddress(int environment, int kind) const {
  if (environment < 0 || environment >= kEnvironmentCount || kind < 0 || kind >= kServiceKindCount)
    return {};
  return m_services[environment][kind];
}

std::string CDeploySettings::AccountBase(int environment) const {
  if (environment < 0 || environment >= kEnvironmentCount)
    return {};
  return m_accountBases[environment];
}
