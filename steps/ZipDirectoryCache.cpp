/*
 * The end record is read on every call, outside the lock. The lock covers the comparison and any
 * parsing, and a failed parse leaves the previously cached directory in place.
 */
#include "steps/ZipDirectoryCache.h"

namespace tombal {

std::shared_ptr<const ZipDirectory> ZipDirectoryCache::Read(const std::wstring& path, InputFile& package) {
  const auto end = FindZipEndRecord(package);
  if (!end) return nullptr;
  Identity identity{path, package.Size(), package.ModificationTime(), *end};
  std::lock_guard lock(mutex_);
  if (directory_ && identity == identity_) return directory_;
  std::shared_ptr<const ZipDirectory> directory = ZipDirectory::Read(package, *end);
  if (directory) {
    identity_ = std::move(identity);
    directory_ = directory;
  }
  return directory;
}

}  // namespace tombal
