#include "platform/OsPath.h"

namespace tombal {

// The wide-character calls take the program's own paths, backslashes and all.
OsPath ToOsPath(const std::wstring& path) { return path; }

}  // namespace tombal
