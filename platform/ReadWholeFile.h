#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace tombal {

// A whole file's bytes; nullopt when it cannot be opened or read, or is
// larger than limit bytes.
std::optional<std::string> ReadWholeFile(Platform& platform, const std::wstring& path, std::int64_t limit);

}  // namespace tombal
