/*
 * Joins the collected parameters, sorted by name, into one text, encrypts it in place and hashes
 * the ciphertext to hex. Signing leaves the parameters unchanged and builds a new cipher each
 * time, so repeating it gives the same result.
 */
#include "CRequestSigner.h"

#include "CSignCipher.h"
#include "SignSettings.h"

// The host process exports OpenSSL; its own headers keep the add-on in step with it.
#include <openssl/evp.h>

#include <utility>

void CRequestSigner::Add(std::string name, std::string value)
{
    if (value.size() > SignSettings::kMaxValueLength) {
        value.resize(SignSettings::kMaxValueLength);
    }
    m_params.insert_or_assign(std::move(name), std::move(value));
}

std::optional<std::string> CRequestSigner::Sign(std::string_view key) const
{
    // Without a zero byte, find returns npos and substr keeps the whole key.
    key = key.substr(0, key.find('\0'));
    std::string text = CanonicalText();
    CSignCipher(key).Apply(text);
    return Md5Hex(text);
}

std::string CRequestSigner::CanonicalText() const
{
    std::string text;
    for (const auto& [name, value] : m_params) {
        // Nothing separates one pair from the next: with '=' as separator, a=1 and b=2 give
        // "a=1b=2".
        text += name;
        text += SignSettings::kSeparator;
        text += value;
    }
    return text;
}

std::optional<std::string> CRequestSigner::Md5Hex(const std::string& data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: 0xA7 becomes "a7".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}
