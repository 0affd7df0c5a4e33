#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tombal {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A version list's sha256 field: exactly 64 hexadecimal digits, either case.
std::optional<Sha256Digest> ParseSha256Hex(const std::wstring& text);

// Lower-case hexadecimal, two digits a byte.
std::wstring ToHex(const Sha256Digest& digest);

}  // namespace tombal
