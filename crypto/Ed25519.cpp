/*
 * Verifies one Ed25519 signature with libgcrypt by building the public key, the signature and the
 * message as s-expressions and passing them to gcry_pk_verify; Sexp releases each built expression
 * when the function returns, also on an early failure.
 */
#include "crypto/Ed25519.h"

#include <gcrypt.h>

#include <limits>

#include "crypto/Gcrypt.h"

namespace tombal {

namespace {

// Owns one s-expression.
class Sexp {
 public:
  ~Sexp() { gcry_sexp_release(value_); }
  gcry_sexp_t* out() { return &value_; }
  gcry_sexp_t get() const { return value_; }

 private:
  gcry_sexp_t value_ = nullptr;
};

}  // namespace

bool VerifyEd25519(const std::array<std::uint8_t, 32>& publicKey, const std::array<std::uint8_t, 64>& signature,
                   std::string_view message) {
  EnsureGcryptReady();
  // The %b lengths given to gcry_sexp_build are ints, so a message longer than the int range
  // cannot be passed and is rejected.
  if (message.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  Sexp key, signatureValue, data;
  if (gcry_sexp_build(key.out(), nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))",
                      static_cast<int>(publicKey.size()), publicKey.data()) != 0)
    return false;
  // The 64 signature bytes split into r, the first 32, and s, the last 32.
  if (gcry_sexp_build(signatureValue.out(), nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32,
                      signature.data() + 32) != 0)
    return false;
  if (gcry_sexp_build(data.out(), nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))",
                      static_cast<int>(message.size()), message.data()) != 0)
    return false;
  return gcry_pk_verify(signatureValue.get(), data.get(), key.get()) == 0;
}

}  // namespace tombal
