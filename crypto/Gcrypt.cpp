#include "crypto/Gcrypt.h"

#include <gcrypt.h>

#include <cstdlib>

namespace tombal {

void EnsureGcryptReady() {
  // A function-local static runs the initialisation exactly once, also when
  // two threads arrive together.
  static const bool ready = [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      // A library older than the headers we were built with cannot be trusted
      // to verify anything.
      if (!gcry_check_version(GCRYPT_VERSION)) std::abort();
      // Only public data is handled: no key material needs locked memory.
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  (void)ready;
}

}  // namespace tombal
