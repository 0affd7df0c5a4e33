/*
 * Decodes strict base64 by shifting six bits per character into an accumulator and emitting a byte
 * whenever eight or more bits are held. Any bad length, character or leftover bit returns nullopt,
 * never a partial result. Empty text decodes to no bytes.
 */
#include "formats/Base64.h"

namespace tombal {

namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::string_view digits = text.substr(0, text.size() - padding);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() * 3 / 4);
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (char c : digits) {
    const int sextet = SextetOf(c);
    if (sextet < 0) return std::nullopt;
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(sextet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(accumulator >> bits));
      accumulator &= (1u << bits) - 1;
    }
  }
  // For example, "QQ==" leaves four zero bits after the byte 0x41 and passes, while "QR==" leaves
  // 0001 and is refused.
  if (accumulator != 0) return std::nullopt;
  return bytes;
}

}  // namespace tombal
