#pragma once
#include <string>

namespace tombal {

// A package file name from the version list becomes a local path, so only a
// plain file name is accepted: no separator, not "." or "..", not empty, and
// no control character (below U+0020 or DEL), which could break the request
// line of the download.
bool IsPlainPackageName(const std::wstring& name);

// The server path keeps characters up to U+007F and writes '_' for any other.
std::string PackageServerPath(const std::wstring& name);

}  // namespace tombal
