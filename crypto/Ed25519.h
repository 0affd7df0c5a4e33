#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tombal {

// Checks a pure Ed25519 signature (RFC 8032) of message under publicKey.
bool VerifyEd25519(const std::array<std::uint8_t, 32>& publicKey, const std::array<std::uint8_t, 64>& signature,
                   std::string_view message);

}  // namespace tombal
