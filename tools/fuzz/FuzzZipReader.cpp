// Feeds arbitrary bytes as a package through the ZIP reader: the end record,
// the central directory, each entry's local header and its data, checking
// what must hold for every input.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "steps/ZipDirectory.h"
#include "steps/ZipEntryReader.h"

namespace {

constexpr std::size_t kEntriesRead = 16;  // enough to reach every kind of record, bounded time per input

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The reader reads files, so each input becomes the content of one file in memory.
const std::string& PackagePath(int& descriptor) {
  static int file = memfd_create("package.zip", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(file);
  descriptor = file;
  return path;
}

void ReadWhole(tombal::InputFile& package, const tombal::ZipEntry& entry, std::size_t pieceSize) {
  auto reader = tombal::ZipEntryReader::Open(package, entry);
  if (!reader) return;
  std::vector<char> buffer(pieceSize);
  std::uint64_t delivered = 0;
  uLong crc = crc32(0, nullptr, 0);
  while (const std::size_t got = reader->Read(buffer.data(), buffer.size())) {
    Require(got <= buffer.size());
    delivered += got;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
  }
  Require(delivered <= entry.uncompressedSize);
  Require(reader->Read(buffer.data(), buffer.size()) == 0);
  if (reader->Intact()) Require(delivered == entry.uncompressedSize && crc == entry.crc32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int descriptor = -1;
  const std::string& path = PackagePath(descriptor);
  Require(ftruncate(descriptor, 0) == 0);
  Require(pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size));
  auto package = tombal::InputFile::Open(path);
  Require(package != nullptr);

  auto end = tombal::FindZipEndRecord(*package);
  if (!end) return 0;
  Require(end->position + 22 <= static_cast<std::int64_t>(size));
  auto directory = tombal::ZipDirectory::Read(*package, *end);
  if (!directory) return 0;
  Require(directory->Entries().size() == end->entryCount);

  std::size_t read = 0;
  for (const auto& [name, entry] : directory->Entries()) {
    Require(directory->Find(name) == &entry);
    Require(std::uint64_t{entry.localHeaderOffset} + 30 + entry.storedName.size() + entry.compressedSize <=
            entry.regionEnd);
    Require(entry.regionEnd <= end->directoryOffset);
    if (read++ < kEntriesRead) ReadWhole(*package, entry, 1 + (size + read) % 5000);
  }
  return 0;
}
