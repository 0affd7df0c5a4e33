#pragma once
#include <string>

namespace tombal {

// The name under which a package entry is looked up, in UTF-8 as the
// package stores it: backslashes become '/', "./" segments are dropped and a
// "../" segment removes the segment before it (none above the root), one
// leading '/' does not count. Empty segments ("a//b") stay, and so does a
// trailing '/': the lookup after it is exact and case-sensitive.
std::string PackageEntryName(const std::wstring& requested);

}  // namespace tombal
