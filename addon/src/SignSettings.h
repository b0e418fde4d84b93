#pragma once

#include <cstddef>

// The three values below are shared with the verifying server: a signature only
// verifies when both sides use the same ones. They come from the build settings
// LUMORA_SIGN_MAX_VALUE_LENGTH, LUMORA_SIGN_SEPARATOR and LUMORA_SIGN_MODULUS.
#ifndef LUMORA_SIGN_MAX_VALUE_LENGTH
#error "LUMORA_SIGN_MAX_VALUE_LENGTH must be set by the build"
#endif
#ifndef LUMORA_SIGN_SEPARATOR
#error "LUMORA_SIGN_SEPARATOR must be set by the build"
#endif
#ifndef LUMORA_SIGN_MODULUS
#error "LUMORA_SIGN_MODULUS must be set by the build"
#endif

namespace SignSettings {

// Longest value, in UTF-8 bytes, that enters the canonical text; longer values are cut.
constexpr std::size_t kMaxValueLength = LUMORA_SIGN_MAX_VALUE_LENGTH;
// Byte placed between a parameter's name and its value.
constexpr char kSeparator = static_cast<char>(LUMORA_SIGN_SEPARATOR);
// Modulus of the cipher's starting state; at most the state size.
constexpr unsigned kModulus = LUMORA_SIGN_MODULUS;

static_assert(kModulus >= 1 && kModulus <= 256, "the cipher modulus must lie in 1..256");
static_assert(LUMORA_SIGN_SEPARATOR >= 0 && LUMORA_SIGN_SEPARATOR <= 255, "the separator must be one byte");

}  // namespace SignSettings
