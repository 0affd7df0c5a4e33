/*
 * Converts between a SHA-256 digest and its hexadecimal text. Parsing needs exactly 64 digits of
 * either case, and each byte is built from a high and a low nibble. Formatting always writes lower
 * case, so parsing and then formatting gives the lower-case form.
 */
#include "formats/HexDigest.h"

namespace tombal {

namespace {

int NibbleOf(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

std::optional<Sha256Digest> ParseSha256Hex(const std::wstring& text) {
  Sha256Digest digest{};
  if (text.size() != digest.size() * 2) return std::nullopt;
  for (std::size_t index = 0; index < digest.size(); ++index) {
    const int high = NibbleOf(text[2 * index]);
    const int low = NibbleOf(text[2 * index + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "a7" gives 10 << 4 | 7 = 0xA7.
    digest[index] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

std::wstring ToHex(const Sha256Digest& digest) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace tombal
