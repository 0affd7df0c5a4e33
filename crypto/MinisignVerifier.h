#pragma once
#include <string_view>
#include <vector>

#include "formats/Minisign.h"

namespace tombal {

enum class SignatureCheck {
  Valid,
  Malformed,           // not a minisign signature file
  UnknownKey,          // signed by a key whose id is not among the trusted ones
  BadSignature,        // the file's bytes do not match the signature
  BadTrustedComment,   // the global signature over signature and trusted comment fails
};

// Checks a minisign signature file against the exact bytes it signs, as
// minisign -V does: Ed over the bytes themselves, ED over their BLAKE2b-512;
// the key is chosen by the signature's key id.
SignatureCheck VerifyMinisign(std::string_view signedBytes, std::string_view signatureFile,
                              const std::vector<MinisignPublicKey>& trustedKeys);

}  // namespace tombal
