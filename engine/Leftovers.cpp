/*
 * Deletes our temporary files from a folder, and for the Below variant from every folder inside
 * it; only entries whose names IsTemporaryFileName accepts are deleted.
 */
#include "engine/Leftovers.h"

#include "platform/TemporaryFileName.h"

namespace tombal {

namespace {

std::wstring WithSeparator(const std::wstring& folder) {
  // A folder already ending in a backslash or slash is kept as it is, so entry names can be
  // appended directly.
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder;
  return folder + L"\\";
}

void Remove(Platform& platform, const std::wstring& folder, bool below) {
  const std::wstring prefix = WithSeparator(folder);
  for (const auto& entry : platform.ListFolder(folder)) {
    if (entry.isFolder) {
      if (below) Remove(platform, prefix + entry.name, below);
    } else if (IsTemporaryFileName(entry.name)) {
      platform.DeleteFile(prefix + entry.name);
    }
  }
}

}  // namespace

void RemoveLeftovers(Platform& platform, const std::wstring& folder) { Remove(platform, folder, false); }

void RemoveLeftoversBelow(Platform& platform, const std::wstring& folder) { Remove(platform, folder, true); }

}  // namespace tombal
