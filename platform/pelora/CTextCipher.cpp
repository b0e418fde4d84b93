/*
 * Seals short texts with AES-256-GCM and opens them again. Encode and Decode both get the
 * installation's secret from Secret, mix it with the caller's key in DeriveKey and use the outcome
 * as the AES key. The secret is read or created at the first call that needs it and then kept in
 * memory under m_mutex. Failures come back as an empty string; only those of the secret file leave
 * a text for SecretProblem.
 */
#include "CTextCipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kSecretSize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
const char kPrefix[] = "v1:";
const char kContext[] = "lumora text key v1";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string Base64(const std::string& bytes) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte that the resize cuts off. 29
  // bytes need 4 * 10 + 1 = 41, and 40 characters remain.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::optional<std::string> Unbase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0)
    return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0)
    return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes. The 40 characters made from 29 bytes end in one
  // "=" and decode to 30, so one byte is cut; otherwise the tag would sit in the wrong place.
  size_t padding = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

// Reads the secret, or creates it owner-only when there is none yet.
std::optional<std::string> LoadOrCreate(const std::filesystem::path& file, std::string& problem) {
  // O_EXCL lets exactly one caller create the file. Any other gets EEXIST and goes on to read the
  // existing secret instead of overwriting it, which would make all stored texts undecodable.
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string secret(kSecretSize, '\0');
    bool written = RAND_bytes(reinterpret_cast<unsigned char*>(secret.data()), kSecretSize) == 1 &&
                   write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && fsync(fd) == 0;
    close(fd);
    if (written)
      return secret;
    // A partly written file left behind would be taken for the secret at the next start.
    unlink(file.c_str());
    problem = "cannot write the secret file";
    return std::nullopt;
  }
  if (errno != EEXIST) {
    problem = std::string("cannot create the secret file: ") + std::strerror(errno);
    return std::nullopt;
  }
  fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  // Checks the opened descriptor rather than the path, so the file examined is the one read below.
  // O_NOFOLLOW has already refused a symbolic link.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    if (fd >= 0)
      close(fd);
    problem = "the secret file is not a file of this user";
    return std::nullopt;
  }
  if (info.st_mode & (S_IRWXG | S_IRWXO))
    fchmod(fd, 0600);
  std::string secret(kSecretSize, '\0');
  // A file shorter than 32 bytes is refused and not replaced.
  bool complete = read(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
  close(fd);
  if (!complete) {
    problem = "the secret file is damaged";
    return std::nullopt;
  }
  return secret;
}

}  // namespace

std::optional<std::string> CTextCipher::Secret() {
  std::lock_guard lock(m_mutex);
  // Only success is remembered: after a failure the next call tries the file again and refreshes
  // m_problem.
  if (!m_secret) {
    m_problem.clear();
    m_secret = LoadOrCreate(m_secretFile, m_problem);
  }
  return m_secret;
}

std::string CTextCipher::SecretProblem() {
  std::lock_guard lock(m_mutex);
  return m_problem;
}

std::string CTextCipher::DeriveKey(const std::string& secret, const std::string& key) const {
  // The NUL separates the fixed context from the caller's key. HMAC-SHA256 yields 32 bytes, just
  // the key length AES-256 takes.
  std::string data = std::string(kContext) + '\0' + key;
  unsigned char derived[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), derived, &length);
  return std::string(reinterpret_cast<char*>(derived), length);
}

std::string CTextCipher::Encode(const std::string& plain, const std::string& key) {
  auto secret = Secret();
  if (plain.empty() || key.empty() || !secret)
    return {};
  std::string aesKey = DeriveKey(*secret, key);
  std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // A fresh random nonce for each text, since GCM must not use one twice under the same key. The
  // same text therefore encodes differently each time.
  if (RAND_bytes(out, kNonceSize) != 1)
    return {};
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int length = 0, tail = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(aesKey.data()), out) != 1 ||
      EVP_EncryptUpdate(context.get(), out + kNonceSize, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + kNonceSize + length, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + kNonceSize + plain.size()) != 1)
    return {};
  return kPrefix + Base64(sealed);
}

std::string CTextCipher::Decode(const std::string& text, const std::string& key) {
  if (key.empty() || text.rfind(kPrefix, 0) != 0)
    return {};
  auto sealed = Unbase64(text.substr(sizeof kPrefix - 1));
  auto secret = Secret();
  // Nonce and tag take 28 bytes, so a one-byte text gives 29, the least accepted. Encode does not
  // seal empty texts.
  if (!sealed || sealed->size() <= kNonceSize + kTagSize || !secret)
    return {};
  std::string aesKey = DeriveKey(*secret, key);
  auto* in = reinterpret_cast<unsigned char*>(sealed->data());
  size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize, '\0');
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int length = 0, tail = 0;
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(aesKey.data()), in) != 1 ||
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in + kNonceSize,
                        static_cast<int>(cipherSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, in + kNonceSize + cipherSize) != 1 ||
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &tail) != 1)
    return {};
  return plain;
}
