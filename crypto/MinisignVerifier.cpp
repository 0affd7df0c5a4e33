/*
 * Checks a minisign signature in stages: parse the signature file, pick the trusted key with the
 * same key id, verify the signature over the data, then the global signature over signature and
 * trusted comment; the first stage that fails decides the result.
 */
#include "crypto/MinisignVerifier.h"

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <string>

#include "crypto/Ed25519.h"
#include "crypto/Gcrypt.h"

namespace tombal {

namespace {

std::string Blake2b512(std::string_view bytes) {
  EnsureGcryptReady();
  std::string digest(64, '\0');
  gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), bytes.data(), bytes.size());
  return digest;
}

}  // namespace

SignatureCheck VerifyMinisign(std::string_view signedBytes, std::string_view signatureFile,
                              const std::vector<MinisignPublicKey>& trustedKeys) {
  const auto signature = ParseMinisignSignature(signatureFile);
  if (!signature) return SignatureCheck::Malformed;
  const auto key = std::find_if(trustedKeys.begin(), trustedKeys.end(),
                                [&](const MinisignPublicKey& candidate) { return candidate.keyId == signature->keyId; });
  if (key == trustedKeys.end()) return SignatureCheck::UnknownKey;

  const bool prehashed = signature->algorithm == MinisignSignature::Algorithm::Prehashed;
  // For a prehashed signature the signed message is the 64-byte BLAKE2b-512 digest; otherwise it
  // is the bytes themselves.
  const std::string digest = prehashed ? Blake2b512(signedBytes) : std::string();
  if (!VerifyEd25519(key->key, signature->signature, prehashed ? std::string_view(digest) : signedBytes))
    return SignatureCheck::BadSignature;

  // The global signature covers the 64 signature bytes followed directly by the trusted comment.
  std::string commentMessage(signature->signature.begin(), signature->signature.end());
  commentMessage += signature->trustedComment;
  if (!VerifyEd25519(key->key, signature->globalSignature, commentMessage)) return SignatureCheck::BadTrustedComment;
  return SignatureCheck::Valid;
}

}  // namespace tombal
