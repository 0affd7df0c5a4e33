#pragma once

namespace tombal {

// Initialises libgcrypt once per process (version check, no secure memory,
// initialisation finished); every use of the library calls this first.
void EnsureGcryptReady();

}  // namespace tombal
