#pragma once
#include <optional>

#include "ui/MessageCatalogue.h"

namespace tombal {

// The one place where a version-list code becomes the message the user sees;
// a code without a message lets the run go on.
std::optional<MessageKey> VersionListMessage(int code);

}  // namespace tombal
