#pragma once
#include <cstdint>
#include <string>

namespace tombal::publish {

struct NewEntry {
  std::int32_t version = 0;
  std::wstring name;
  std::int64_t size = 0;
  std::wstring data;    // package file name
  std::wstring sha256;  // 64 hex digits
};

struct EditResult {
  std::string bytes;    // the new list, in the old list's encoding
  std::string problem;  // "" when the edit succeeded
};

// Adds the entry to a version list, or replaces the entry of the same
// version, keeping the list's encoding (8-bit, or UTF-16 LE with its byte
// order mark), its CR LF line ends and its layout; a new entry goes before the
// first entry with a lower version, so the newest stays first. The result is
// read back as the updater reads it and refused if it holds anything but the
// old entries and the new one.
EditResult AddListEntry(const std::string& listBytes, const NewEntry& entry);

}  // namespace tombal::publish
