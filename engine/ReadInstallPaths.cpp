/*
 * Reads the program and data folders from the product's registry key into paths, stopping at the
 * first value that cannot be read.
 */
#include "engine/ReadInstallPaths.h"

namespace tombal {

int ReadInstallPaths(Platform& platform, InstallPaths& paths) {
  std::wstring value;
  if (!platform.ReadRegistryValue(kProductRegistryKey, L"InstallPathPrg", value)) return 1;
  paths.InstallPathPrg = value;
  // When this read fails, InstallPathPrg has already been overwritten.
  if (!platform.ReadRegistryValue(kProductRegistryKey, L"InstallPathData", value)) return 1;
  paths.InstallPathData = value;
  return 0;
}

}  // namespace tombal
