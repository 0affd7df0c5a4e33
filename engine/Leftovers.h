#pragma once
#include <string>

#include "platform/Platform.h"

namespace tombal {

// Deletes the temporary files of ours (TemporaryFileName.h) that a crash left
// in the folder; nothing else is touched. Below: the folders inside too.
void RemoveLeftovers(Platform& platform, const std::wstring& folder);
void RemoveLeftoversBelow(Platform& platform, const std::wstring& folder);

}  // namespace tombal
