#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Collects request parameters and produces their signature: MD5 (hex) of the
// canonical text "name<sep>value..." in byte order of the names, encrypted with
// CSignCipher. Holds no state beyond one signing.
class CRequestSigner {
public:
    // name, value: UTF-8 bytes. Values longer than the maximum length are cut byte-wise,
    // which may split a character; the server cuts the same way. A repeated name keeps the last value.
    void Add(std::string name, std::string value);

    // key: bytes up to (not including) the first zero byte key the cipher.
    // Returns 32 lowercase hexadecimal digits, or nothing when the host's OpenSSL refuses MD5.
    std::optional<std::string> Sign(std::string_view key) const;

private:
    std::string CanonicalText() const;
    static std::optional<std::string> Md5Hex(const std::string& data);

    // std::string orders by unsigned bytes, which is the order the server expects.
    std::map<std::string, std::string> m_params;
};
