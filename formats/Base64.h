#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tombal {

// Strict standard base64 (RFC 4648, padded): any other character, a wrong
// length, misplaced padding or non-zero leftover bits refuse the whole text,
// so that one signature has one spelling.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace tombal
