#pragma once
#include <string>

namespace tombal {

// The read-only registry as an INI file in UTF-8: a section per key
// ("[HKEY_LOCAL_MACHINE\SOFTWARE\TOMBAL\Simulator]"), "Name=value" lines.
// Key and value names match without regard to case, as in the registry.
class RegistryFile {
 public:
  explicit RegistryFile(std::string osPath) : osPath_(std::move(osPath)) {}
  // False when the file, key or value is missing, or when the value does not
  // fit a buffer of bufferChars characters with its terminator.
  bool Read(const std::wstring& key, const std::wstring& name, std::wstring& value, std::size_t bufferChars) const;

 private:
  std::string osPath_;
};

}  // namespace tombal
