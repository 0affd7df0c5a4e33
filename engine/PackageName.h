#pragma once
#include <string>

namespace tombal {

// A package file name from the version list becomes a local path, so only a
// plain file name is accepted: no separator, not "." or "..", not empty.
bool IsPlainPackageName(const std::wstring& name);

// The server path keeps characters up to U+007F and writes '_' for any other.
std::string PackageServerPath(const std::wstring& name);

}  // namespace tombal
