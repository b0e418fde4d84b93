#pragma once
// Values that belong to a deployment, not to a user: service addresses of the three
// server environments, the default proxy host, the update and log upload servers, help
// and web addresses, the diagnostic code, the password key and the support texts.
// Read once from the read-only deploy.ini in the program folder (LUMORA_DEPLOY names
// another file); every key has a compiled-in default.
#include <array>
#include <string>

// Kinds of the service address table.
enum ServiceKind {
  kServiceRoom = 0,          // "proxy|media|docsvr" addresses of the room services
  kServiceClassCtrl = 1,     // the class control file
  kServiceChat = 2,          // the chat server
  kServiceMusic = 3,         // the class music server (host only)
  kServiceChatPicture = 4,   // base address of chat pictures
  kServiceVoiceUpload = 5,   // voice message upload
  kServiceKindCount = 6
};

constexpr int kEnvironmentCount = 3;

class CDeploySettings {
public:
  // The settings of this process, loaded on first use.
  static const CDeploySettings& Get();

  // Reads `iniPath`; a missing file or key keeps the compiled-in default.
  explicit CDeploySettings(const std::string& iniPath);

  // Empty for an environment or kind outside the table.
  std::string ServiceAddress(int environment, int kind) const;

  // Base address of the user web service's account service ("http(s)://host:port"); empty
  // for an environment outside the table.
  std::string AccountBase(int environment) const;

  const std::string& ProxyHost() const { return m_proxyHost; }
  const std::string& UpdateServer() const { return m_updateServer; }
  const std::string& LogUploadUrl() const { return m_logUploadUrl; }
  const std::string& HelpPageUrl() const { return m_helpPageUrl; }
  const std::string& DownloadUrl() const { return m_downloadUrl; }
  const std::string& WebSiteUrl() const { return m_webSiteUrl; }
  const std::string& WebSiteLabel() const { return m_webSiteLabel; }
  const std::string& SupportPhone() const { return m_supportPhone; }
  const std::string& SupportText() const { return m_supportText; }
  const std::string& DiagnosticCode() const { return m_diagnosticCode; }
  const std::string& PasswordKey() const { return m_passwordKey; }

  // deploy.ini in the program folder, or the file named by LUMORA_DEPLOY.
  static std::string DefaultPath();

private:
  std::array<std::array<std::string, kServiceKindCount>, kEnvironmentCount> m_services;
  std::array<std::string, kEnvironmentCount> m_accountBases;
  std::string m_proxyHost;
  std::string m_updateServer;
  std::string m_logUploadUrl;
  std::string m_helpPageUrl;
  std::string m_downloadUrl;
  std::string m_webSiteUrl;
  std::string m_webSiteLabel;
  std::string m_supportPhone;
  std::string m_supportText;
  std::string m_diagnosticCode;
  std::string m_passwordKey;
};
