#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileStreams.h"
#include "steps/ZipDirectory.h"

namespace tombal {

// Keeps the parsed central directory of the package read last, so that
// taking thousands of files out of one package one by one parses its
// directory once. The file counts as unchanged while its path, size,
// modification time and end-of-directory record stay the same: a package is
// written once when it is downloaded, and should a changed file slip through
// all four, the entry's CRC-32 and length checks still refuse data that do
// not match the directory.
class ZipDirectoryCache {
 public:
  // The package's directory, parsed now or kept from the last call; null
  // when the package is no ZIP archive or does not hold together.
  std::shared_ptr<const ZipDirectory> Read(const std::wstring& path, InputFile& package);

 private:
  struct Identity {
    std::wstring path;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
    ZipEndRecord end;
    bool operator==(const Identity&) const = default;
  };

  std::mutex mutex_;
  Identity identity_;
  std::shared_ptr<const ZipDirectory> directory_;
};

}  // namespace tombal
