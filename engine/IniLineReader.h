#pragma once
#include <functional>
#include <string>

#include "platform/FileStreams.h"

namespace tombal {

// The settings files are read as they always have been: into a 100-byte
// buffer, each read taking at most 99 bytes up to and including the next line
// feed. A longer line therefore arrives in pieces, and every piece counts as a
// line of its own. Stops at the end of the file or at a read error.
inline constexpr std::size_t kIniPieceMax = 99;

void ForEachIniLine(InputFile& file, const std::function<void(const std::string& line)>& handle);

}  // namespace tombal
