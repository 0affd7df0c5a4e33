#pragma once
#include <string>

namespace tombal {

// The product's folders from the registry; each ends with its separator and
// serves as a prefix for relative paths such as "Update\Update.ini".
struct InstallPaths {
  std::wstring InstallPathPrg;
  std::wstring InstallPathData;
};

}  // namespace tombal
