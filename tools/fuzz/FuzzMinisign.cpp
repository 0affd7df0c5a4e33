// Feeds arbitrary bytes through the minisign public key and signature file
// parsers, their base64 and the sha256 field, checking what must hold for
// every input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/MinisignVerifier.h"
#include "formats/Base64.h"
#include "formats/HexDigest.h"
#include "formats/Minisign.h"
#include "platform/TextConversion.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckBase64(std::string_view bytes) {
  if (auto decoded = tombal::DecodeBase64(bytes)) {
    Require(bytes.size() % 4 == 0);
    Require(decoded->size() <= bytes.size() / 4 * 3 && decoded->size() + 2 >= bytes.size() / 4 * 3);
  }
}

std::wstring Lowered(std::wstring text) {
  for (auto& c : text)
    if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// A listed hash is either refused or read back exactly.
void CheckSha256Field(std::string_view bytes) {
  const std::wstring field = tombal::FromLatin1(std::string(bytes));
  if (auto digest = tombal::ParseSha256Hex(field)) Require(tombal::ToHex(*digest) == Lowered(field));
}

// A public key that no input can have signed for: nothing random may ever
// pass as a valid signature.
void CheckSignature(std::string_view bytes) {
  auto signature = tombal::ParseMinisignSignature(bytes);
  if (!signature) return;
  Require(signature->trustedComment.find('\n') == std::string::npos);
  tombal::MinisignPublicKey key;
  key.keyId = signature->keyId;
  key.key.fill(0x5A);
  Require(tombal::VerifyMinisign("list", bytes, {key}) != tombal::SignatureCheck::Valid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBase64(bytes);
  CheckSha256Field(bytes);
  tombal::ParseMinisignPublicKey(bytes);
  tombal::ParseMinisignPublicKeyFile(bytes);
  CheckSignature(bytes);
  return 0;
}
