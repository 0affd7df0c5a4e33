/*
 * Writes each entry into a staging TempDir, creating the parent folders that '/' in a name calls
 * for. It then runs zip from inside that folder, so entry names stay relative; -D leaves folder
 * entries out.
 */
#include "tests/support/ZipPackage.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace tombal::testing {

void MakeZipPackage(const std::string& zipPath, const std::map<std::string, std::string>& entries) {
  TempDir staging;
  for (const auto& [name, content] : entries) {
    std::filesystem::path file = staging.Join(name);
    std::filesystem::create_directories(file.parent_path());
    WriteFileBytes(file.string(), content);
  }
  // Any older package at that path is removed first, because zip would otherwise add to it.
  std::filesystem::remove(zipPath);
  std::string command = "cd '" + staging.path() + "' && zip -q -r -D '" + zipPath + "' .";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed: " + command);
}

}  // namespace tombal::testing
