/*
 * XORs text with bytes drawn from a key-dependent state. The constructor fills that state before
 * scheduling permutes it. Each drawn byte advances it, so a second Apply continues the keystream;
 * decrypting needs a fresh object with the same key.
 */
#include "CSignCipher.h"

#include "SignSettings.h"

#include <utility>

namespace {

// The explicit length keeps the zero byte; the literal alone would give an empty view.
constexpr std::string_view kEmptyKey("\0", 1);

}  // namespace

CSignCipher::CSignCipher(std::string_view key)
{
    if (key.empty()) {
        key = kEmptyKey;
    }
    InitState(key);
    ScheduleKey(key);
}

void CSignCipher::Apply(std::string& text)
{
    for (char& c : text) {
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ NextKeyByte());
    }
}

void CSignCipher::InitState(std::string_view key)
{
    unsigned sum = 0;
    for (char c : key) {
        sum += static_cast<std::uint8_t>(c);
    }
    // A ramp that wraps at the modulus, without a division per entry.
    unsigned value = sum % SignSettings::kModulus;
    for (unsigned k = 0; k < SignSettings::kModulus; ++k) {
        // With modulus 200 and key sum 195, entries 0 to 5 become 195 to 199, then 0.
        m_state[k] = static_cast<std::uint8_t>(value);
        value = value + 1 == SignSettings::kModulus ? 0 : value + 1;
    }
}

void CSignCipher::ScheduleKey(std::string_view key)
{
    std::uint8_t j = 0;
    std::size_t keyIndex = 0;
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        j = static_cast<std::uint8_t>(j + m_state[i] + static_cast<std::uint8_t>(key[keyIndex]));
        std::swap(m_state[i], m_state[j]);
        keyIndex = keyIndex + 1 == key.size() ? 0 : keyIndex + 1;
    }
}

std::uint8_t CSignCipher::NextKeyByte()
{
    m_i = static_cast<std::uint8_t>(m_i + 1);
    m_j = static_cast<std::uint8_t>(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    // The sum is an int of up to 510; the cast wraps it into the 256 entries.
    return m_state[static_cast<std::uint8_t>(m_state[m_i] + m_state[m_j])];
}
