#pragma once
#include "engine/UpdateKeys.h"

namespace tombal {

// The keys compiled into this program from its build setting
// TOMBAL_UPDATE_KEYS. Compiled into each program rather than the core, so
// that one build can hold programs with different keys.
UpdateKeys BuiltInUpdateKeys();

}  // namespace tombal
