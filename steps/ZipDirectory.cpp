/*
 * Reads a ZIP package's central directory into a map keyed by name. FindZipEndRecord locates the
 * end record behind an optional comment. ZipDirectory::Read then loads the directory bytes it
 * points to, parses exactly the declared number of records and checks that the entries' regions
 * cannot overlap. It keys each entry by its name without leading "/" or "./". Any inconsistency
 * refuses the whole package, and ZIP64 markers are refused in both the end record and each
 * directory record.
 */
#include "steps/ZipDirectory.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "steps/ZipFormat.h"

namespace tombal {

using namespace zip;

namespace {

std::optional<ZipEndRecord> EndRecordAt(const unsigned char* record, std::int64_t position, std::int64_t fileSize) {
  if (Read32(record) != kEndRecordSignature) return std::nullopt;
  // The comment length at offset 20 must make the record end exactly at the file's end, so a stray
  // signature inside data or the comment fails this test. Example: a 5-byte comment puts the valid
  // record 5 bytes earlier than it would be with none.
  if (position + static_cast<std::int64_t>(kEndRecordSize) + Read16(record + 20) != fileSize) return std::nullopt;
  // The disk numbers at 4 and 6 must be 0, and this disk's entry count at 8 must equal the total
  // at 10.
  const bool oneDisk = Read16(record + 4) == 0 && Read16(record + 6) == 0 && Read16(record + 8) == Read16(record + 10);
  ZipEndRecord end{position, Read32(record + 16), Read32(record + 12), Read16(record + 10)};
  const bool zip64 = end.entryCount == kZip64Marker16 || end.directoryOffset == kZip64Marker32 ||
                     end.directorySize == kZip64Marker32;
  if (!oneDisk || zip64) return std::nullopt;
  return end;
}

std::optional<ZipEndRecord> FindEndRecordInTail(InputFile& package, std::size_t tailSize) {
  std::vector<unsigned char> tail(tailSize);
  const std::int64_t tailStart = package.Size() - static_cast<std::int64_t>(tailSize);
  if (!ReadExactlyAt(package, tailStart, tail.data(), tail.size())) return std::nullopt;
  // Scans backwards from the last place a record fits, so the record nearest the end wins; the
  // test for 0 comes after each try, so the unsigned index never wraps.
  for (std::size_t at = tailSize - kEndRecordSize;; --at) {
    if (auto end = EndRecordAt(tail.data() + at, tailStart + static_cast<std::int64_t>(at), package.Size())) return end;
    if (at == 0) return std::nullopt;
  }
}

// One record of the central directory starting at `at`, which moves past it.
std::optional<ZipEntry> ParseDirectoryRecord(const std::vector<unsigned char>& bytes, std::size_t& at) {
  if (bytes.size() - at < kDirectoryRecordSize) return std::nullopt;
  const unsigned char* record = bytes.data() + at;
  if (Read32(record) != kDirectoryRecordSignature) return std::nullopt;
  const std::size_t nameLength = Read16(record + 28);
  // The name, extra field and comment lengths at 28, 30 and 32 add to the fixed part, and the
  // whole record must fit in the bytes left.
  const std::size_t recordSize = kDirectoryRecordSize + nameLength + Read16(record + 30) + Read16(record + 32);
  if (bytes.size() - at < recordSize) return std::nullopt;
  ZipEntry entry;
  entry.storedName.assign(reinterpret_cast<const char*>(record + kDirectoryRecordSize), nameLength);
  entry.versionMadeBy = Read16(record + 4);
  entry.flags = Read16(record + 8);
  entry.method = Read16(record + 10);
  entry.crc32 = Read32(record + 16);
  entry.compressedSize = Read32(record + 20);
  entry.uncompressedSize = Read32(record + 24);
  entry.externalAttributes = Read32(record + 38);
  entry.localHeaderOffset = Read32(record + 42);
  const bool zip64 = entry.compressedSize == kZip64Marker32 || entry.uncompressedSize == kZip64Marker32 ||
                     entry.localHeaderOffset == kZip64Marker32;
  // The field at 34 is the entry's starting disk, which must be 0.
  if (zip64 || Read16(record + 34) != 0) return std::nullopt;
  at += recordSize;
  return entry;
}

std::optional<std::vector<ZipEntry>> ParseDirectory(const std::vector<unsigned char>& bytes, std::size_t count) {
  std::vector<ZipEntry> entries;
  entries.reserve(count);
  std::size_t at = 0;
  while (entries.size() < count) {
    auto entry = ParseDirectoryRecord(bytes, at);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  // Bytes left over after the declared number of records also refuse the directory, as does a
  // count of 0 with a non-empty directory.
  if (at != bytes.size()) return std::nullopt;
  return entries;
}

// In offset order, each entry's local header with its name and data must end
// before the next one begins, the last before the directory. The local
// header's extra field is not known yet: opening the entry checks it.
bool MarkRegions(std::vector<ZipEntry>& entries, std::uint32_t directoryOffset) {
  std::sort(entries.begin(), entries.end(),
            [](const ZipEntry& a, const ZipEntry& b) { return a.localHeaderOffset < b.localHeaderOffset; });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ZipEntry& entry = entries[i];
    entry.regionEnd = i + 1 < entries.size() ? entries[i + 1].localHeaderOffset : directoryOffset;
    // Computed in 64 bits so that offsets and sizes near 4 GiB cannot wrap. Two entries at one
    // offset fail here, because the first one's region ends where it starts.
    const std::uint64_t smallestEnd =
        std::uint64_t{entry.localHeaderOffset} + kLocalHeaderSize + entry.storedName.size() + entry.compressedSize;
    if (smallestEnd > entry.regionEnd) return false;
  }
  return true;
}

// Some archivers store "./a" or "/a" for the entry "a".
std::string LookupName(std::string_view stored) {
  // Stripping repeats, so "/./a" and ".//a" both become "a".
  for (;;) {
    if (stored.starts_with('/')) {
      stored.remove_prefix(1);
    } else if (stored.starts_with("./")) {
      stored.remove_prefix(2);
    } else {
      return std::string(stored);
    }
  }
}

}  // namespace

std::optional<ZipEndRecord> FindZipEndRecord(InputFile& package) {
  const auto size = static_cast<std::uint64_t>(package.Size());
  if (size < kEndRecordSize) return std::nullopt;
  // Most packages have no comment, so the record is the file's last bytes.
  if (auto end = FindEndRecordInTail(package, kEndRecordSize)) return end;
  // The tail never starts before the file does, since it is at most the file's size.
  return FindEndRecordInTail(package, std::min<std::uint64_t>(size, kEndRecordSize + kLongestComment));
}

std::unique_ptr<ZipDirectory> ZipDirectory::Read(InputFile& package, const ZipEndRecord& end) {
  // The sum is taken in 64 bits, and the directory must end at or before the end record.
  if (std::int64_t{end.directoryOffset} + end.directorySize > end.position) return nullptr;
  std::vector<unsigned char> bytes(end.directorySize);
  if (!ReadExactlyAt(package, end.directoryOffset, bytes.data(), bytes.size())) return nullptr;
  auto entries = ParseDirectory(bytes, end.entryCount);
  if (!entries || !MarkRegions(*entries, end.directoryOffset)) return nullptr;
  std::unique_ptr<ZipDirectory> directory(new ZipDirectory);
  directory->entries_.reserve(entries->size());
  for (ZipEntry& entry : *entries) {
    std::string name = LookupName(entry.storedName);
    // Stored names such as "a" and "./a" share one lookup name, so this duplicate check refuses
    // them too.
    if (!directory->entries_.emplace(std::move(name), std::move(entry)).second) return nullptr;
  }
  return directory;
}

const ZipEntry* ZipDirectory::Find(const std::string& name) const {
  auto found = entries_.find(name);
  // The pointer stays valid for as long as this directory lives.
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace tombal
