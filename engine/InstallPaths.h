#pragma once
#include <string>

#include "platform/Platform.h"

namespace tombal {

// The product's folders from the registry; each ends with its separator and
// serves as a prefix for relative paths such as "Update\Update.ini".
struct InstallPaths {
  std::wstring InstallPathPrg;
  std::wstring InstallPathData;
};

inline constexpr const wchar_t* kProductRegistryKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator";

// 0 when both folders were read, 1 otherwise.
int ReadInstallPaths(Platform& platform, InstallPaths& paths);

}  // namespace tombal
