#pragma once
#include "platform/Platform.h"
#include "steps/InstallPaths.h"

namespace tombal {

inline constexpr const wchar_t* kProductRegistryKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator";

// 0 when both folders were read, 1 otherwise.
int ReadInstallPaths(Platform& platform, InstallPaths& paths);

}  // namespace tombal
