#pragma once
#include <string>

namespace tombal::publish {

// Packs a folder holding update_script.vmq (and usually user/ and system/)
// into a ZIP package the updater reads: zlib deflate, entries sorted by path,
// folders as entries of their own, Unix modes in the external attributes
// (made by Unix), no ZIP64. Paths are UTF-8. Returns "" or a message saying
// what is wrong.
std::string WritePackage(const std::string& folder, const std::string& zipPath);

}  // namespace tombal::publish
