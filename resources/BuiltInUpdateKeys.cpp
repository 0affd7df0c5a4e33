/*
 * Parses the update keys compiled in through the build settings.
 */
#include "resources/BuiltInUpdateKeys.h"

#include "BuildSettings.h"

namespace tombal {

UpdateKeys BuiltInUpdateKeys() { return ParseUpdateKeys(settings::UpdateKeys); }

}  // namespace tombal
