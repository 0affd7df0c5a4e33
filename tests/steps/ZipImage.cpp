/*
 * Loads a zip package into memory, finds its end record in the last 22 bytes (so the package must
 * have no comment), and indexes each central directory record by entry name. Get and Put read and
 * write little-endian fields in place in bytes, and PutInBoth changes a field in both of an
 * entry's records, so a test can damage one value and then write bytes back to disk.
 */
#include "tests/steps/ZipImage.h"

#include <stdexcept>

#include "tests/support/TempDir.h"

namespace tombal::testing {

ZipImage::ZipImage(const std::string& path) : bytes(ReadFileBytes(path)) {
  // 22 bytes is the fixed size of the ZIP end-of-central-directory record; without it, or with
  // another signature, the image is refused.
  if (bytes.size() < 22 || Get(bytes.size() - 22, 4) != 0x06054b50u) throw std::runtime_error("no end record: " + path);
  endRecord_ = bytes.size() - 22;
  // The walk goes on while the central header signature matches. Each record is 46 fixed bytes
  // plus the name, extra field (length at 30) and comment (length at 32). If a name occurs twice,
  // the later record is the one kept.
  for (std::size_t at = DirectoryStart(); at < endRecord_ && Get(at, 4) == 0x02014b50u;) {
    const std::size_t nameLength = Get(at + 28, 2);
    directoryRecords_[bytes.substr(at + kDirName, nameLength)] = at;
    at += kDirName + nameLength + Get(at + 30, 2) + Get(at + 32, 2);
  }
}

std::uint32_t ZipImage::Get(std::size_t at, int width) const {
  std::uint32_t value = 0;
  // Bytes are assembled from the highest address down, giving little-endian order; at() throws if
  // the field runs past the end.
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

void ZipImage::Put(std::size_t at, int width, std::uint32_t value) {
  // The lowest byte is written first, and anything above width bytes is dropped.
  for (int i = 0; i < width; ++i, value >>= 8) bytes.at(at + i) = static_cast<char>(value & 0xFF);
}

void ZipImage::PutInBoth(const std::string& name, std::size_t directoryField, std::size_t localField, int width,
                         std::uint32_t value) {
  // Both copies are changed, so any damage shows up whether the reader trusts the directory or the
  // local header.
  Put(DirectoryRecord(name) + directoryField, width, value);
  Put(LocalHeader(name) + localField, width, value);
}

}  // namespace tombal::testing
