#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/TagReader.h"

namespace tombal {

// One update of the server's version list.
struct VersionEntry {
  std::int32_t version = 0;
  std::int32_t size = 0;  // package size in bytes
  std::wstring name;      // display name
  std::wstring data;      // package file name
  std::wstring sha256{};  // the package's SHA-256 as listed (64 hex digits when valid); checked only by a signed build
};

// The version list could not be verified against its signature (signed
// builds only).
constexpr std::int32_t VersionListUnverified = 21;

struct VersionListResult {
  std::vector<VersionEntry> entries;  // in the order the file ends them
  std::int32_t code = 0;              // 0, download 1..7, reader 11/13, 15, 21
};

// Reads the entries out of a version list's tokens; code 0 or 15.
VersionListResult ParseVersionList(const TagTokens& tokens);

}  // namespace tombal
