#pragma once
// Protects short texts (remembered passwords) with AES-256-GCM. The key comes from the
// caller's key together with a random secret of this installation, kept in the data
// folder readable by the owner only; a text from elsewhere or altered decodes to nothing.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

class CTextCipher {
public:
  explicit CTextCipher(std::filesystem::path secretFile) : m_secretFile(std::move(secretFile)) {}

  // "v1:" + base64(nonce | ciphertext | tag); "" when the secret is unavailable.
  std::string Encode(const std::string& plain, const std::string& key);
  // "" for anything that does not authenticate under this key and installation.
  std::string Decode(const std::string& sealed, const std::string& key);

  // Why the last call came back empty because of the secret, for the log.
  std::string SecretProblem();

private:
  std::optional<std::string> Secret();
  std::string DeriveKey(const std::string& secret, const std::string& key) const;

  const std::filesystem::path m_secretFile;
  std::mutex m_mutex;
  std::optional<std::string> m_secret;
  std::string m_problem;
};
