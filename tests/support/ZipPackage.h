#pragma once
#include <map>
#include <string>

namespace tombal::testing {

// Builds a real ZIP package with Info-ZIP's zip from entry name -> content.
// Entry names use '/', as in the package.
void MakeZipPackage(const std::string& zipPath, const std::map<std::string, std::string>& entries);

}  // namespace tombal::testing
