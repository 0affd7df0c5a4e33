#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/FileStreams.h"

namespace tombal {

// One file of a package, as the package's central directory describes it.
struct ZipEntry {
  std::string storedName;  // the name's bytes as stored
  std::uint16_t versionMadeBy = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint32_t externalAttributes = 0;
  std::uint32_t localHeaderOffset = 0;
  // Where the next entry's local header or the central directory begins:
  // this entry's header and data must end before it.
  std::uint32_t regionEnd = 0;
};

// The end-of-central-directory record: where the directory lies.
struct ZipEndRecord {
  std::int64_t position = 0;
  std::uint32_t directoryOffset = 0;
  std::uint32_t directorySize = 0;
  std::uint16_t entryCount = 0;
  bool operator==(const ZipEndRecord&) const = default;
};

// The record that ends the file exactly, after its comment; none when the
// file is no ZIP archive, spans several disks or needs ZIP64 (not read here).
std::optional<ZipEndRecord> FindZipEndRecord(InputFile& package);

// The parsed central directory, with each entry found by its name in one look-up.
class ZipDirectory {
 public:
  // Null unless every record lies inside the file and the entries' local
  // headers and data cannot overlap each other or the directory: a package
  // that does not hold together is refused as a whole. Names that appear
  // twice are refused too, as no one could tell which entry is meant.
  static std::unique_ptr<ZipDirectory> Read(InputFile& package, const ZipEndRecord& end);

  // Names compare exactly, byte for byte; a stored name's leading "/" and
  // "./" do not count.
  const ZipEntry* Find(const std::string& name) const;
  // Every entry under its lookup name.
  const std::unordered_map<std::string, ZipEntry>& Entries() const { return entries_; }

 private:
  std::unordered_map<std::string, ZipEntry> entries_;
};

}  // namespace tombal
