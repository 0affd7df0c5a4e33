#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tombal {

using MinisignKeyId = std::array<std::uint8_t, 8>;

// A minisign public key: the base64 line of a minisign.pub file decodes to
// "Ed", the key id and the 32-byte Ed25519 key.
struct MinisignPublicKey {
  MinisignKeyId keyId{};
  std::array<std::uint8_t, 32> key{};
};

// A .minisig file as minisign writes it: an untrusted comment line, the
// signature line, a "trusted comment: " line and the global signature line.
struct MinisignSignature {
  enum class Algorithm { Legacy, Prehashed };  // "Ed" over the file, "ED" over its BLAKE2b-512
  Algorithm algorithm = Algorithm::Prehashed;
  MinisignKeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;  // without its prefix and line end
  std::array<std::uint8_t, 64> globalSignature{};
};

// The base64 line alone (surrounding white space allowed).
std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view base64Line);
// A whole minisign.pub file: its comment line, then the base64 line.
std::optional<MinisignPublicKey> ParseMinisignPublicKeyFile(std::string_view fileBytes);
// A whole .minisig file; nullopt for anything malformed or truncated.
std::optional<MinisignSignature> ParseMinisignSignature(std::string_view fileBytes);

// The key id as minisign prints it: 16 upper-case hexadecimal digits, last byte first.
std::string KeyIdText(const MinisignKeyId& keyId);

}  // namespace tombal
