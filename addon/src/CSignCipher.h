#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// RC4 whose state starts as a shifted, possibly truncated ramp instead of the identity:
// entry k is (sum of key bytes + k) mod M for k < M, and 0 above. The verifying server
// runs the same cipher, so the deviation from RC4 is part of the signature format.
class CSignCipher {
public:
    // key: the key bytes; an empty key schedules as a single zero byte.
    explicit CSignCipher(std::string_view key);

    // Combines text in place with the next text.size() keystream bytes.
    void Apply(std::string& text);

private:
    void InitState(std::string_view key);
    void ScheduleKey(std::string_view key);
    std::uint8_t NextKeyByte();

    std::array<std::uint8_t, 256> m_state{};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};
