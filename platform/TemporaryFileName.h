#pragma once
#include <string>
#include <string_view>

namespace tombal {

// Replacement files are written under a name of this form before they are
// renamed into place: the prefix and six letters or digits. No product file
// and no file of another program is expected to look like it, so a later run
// may delete such files where a crash left them.
inline constexpr std::wstring_view kTemporaryFilePrefix = L".tombal-update-";
inline constexpr std::size_t kTemporaryFileRandomLength = 6;

inline bool IsTemporaryFileName(std::wstring_view name) {
  if (name.size() != kTemporaryFilePrefix.size() + kTemporaryFileRandomLength) return false;
  if (name.substr(0, kTemporaryFilePrefix.size()) != kTemporaryFilePrefix) return false;
  for (wchar_t c : name.substr(kTemporaryFilePrefix.size())) {
    const bool alphanumeric = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    if (!alphanumeric) return false;
  }
  return true;
}

}  // namespace tombal
