/*
 * Parses minisign public keys and signature files into fixed-size fields but checks no signature.
 * Lines are split on LF, base64 lines go through the strict decoder, and each decoded blob is cut
 * at fixed offsets after its two-byte algorithm tag. A key blob is 42 bytes (2 + 8 id + 32 key), a
 * signature blob 74 (2 + 8 + 64), and the global signature 64.
 */
#include "formats/Minisign.h"

#include <algorithm>
#include <vector>

#include "formats/Base64.h"

namespace tombal {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// minisign's own limits on the two comment lines.
constexpr std::size_t kUntrustedLineLimit = 1024;
constexpr std::size_t kTrustedLineLimit = 8192;

// Lines end with LF; a CR before it (a file passed through Windows) is dropped,
// as minisign does. The last line may lack its LF.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A final LF leaves nothing to read, so "a\nb\n" gives two lines rather than a third, empty
    // one.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view TrimSpaces(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

template <std::size_t N>
void CopyBytes(const std::vector<std::uint8_t>& from, std::size_t offset, std::array<std::uint8_t, N>& to) {
  // Every caller has checked the decoded size first: 10 + 32 = 42 and 10 + 64 = 74, so each copy
  // ends at the last byte.
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, to.begin());
}

}  // namespace

std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view base64Line) {
  auto bytes = DecodeBase64(TrimSpaces(base64Line));
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
  MinisignPublicKey key;
  CopyBytes(*bytes, 2, key.keyId);
  CopyBytes(*bytes, 10, key.key);
  return key;
}

std::optional<MinisignPublicKey> ParseMinisignPublicKeyFile(std::string_view fileBytes) {
  const auto lines = SplitLines(fileBytes);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  // Lines after the base64 line may only be blank, so a file holding a second key is refused.
  for (std::size_t index = 2; index < lines.size(); ++index)
    if (!TrimSpaces(lines[index]).empty()) return std::nullopt;
  return ParseMinisignPublicKey(lines[1]);
}

std::optional<MinisignSignature> ParseMinisignSignature(std::string_view fileBytes) {
  auto lines = SplitLines(fileBytes);
  while (lines.size() > 4 && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4) return std::nullopt;
  // The limits apply to the whole line, prefix included, and a line exactly at the limit is
  // refused.
  if (!lines[0].starts_with(kUntrustedPrefix) || lines[0].size() >= kUntrustedLineLimit) return std::nullopt;
  if (!lines[2].starts_with(kTrustedPrefix) || lines[2].size() >= kTrustedLineLimit) return std::nullopt;

  const auto signatureBytes = DecodeBase64(lines[1]);
  const auto globalBytes = DecodeBase64(lines[3]);
  if (!signatureBytes || signatureBytes->size() != 74 || !globalBytes || globalBytes->size() != 64)
    return std::nullopt;

  MinisignSignature signature;
  // The size check above guarantees that these two bytes exist.
  const std::string_view algorithm(reinterpret_cast<const char*>(signatureBytes->data()), 2);
  if (algorithm == "Ed") {
    signature.algorithm = MinisignSignature::Algorithm::Legacy;
  } else if (algorithm == "ED") {
    signature.algorithm = MinisignSignature::Algorithm::Prehashed;
  } else {
    return std::nullopt;
  }
  CopyBytes(*signatureBytes, 2, signature.keyId);
  CopyBytes(*signatureBytes, 10, signature.signature);
  // Everything after the prefix is kept, trailing spaces included. Trailing CRs were already
  // removed by SplitLines.
  signature.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
  CopyBytes(*globalBytes, 0, signature.globalSignature);
  return signature;
}

std::string KeyIdText(const MinisignKeyId& keyId) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Bytes are read last to first, so an id stored as 01 02 … 08 prints as "0807060504030201".
  for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte) {
    text += kDigits[*byte >> 4];
    text += kDigits[*byte & 15];
  }
  return text;
}

}  // namespace tombal
