#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/FileStreams.h"

namespace tombal::zip {

// Record signatures and fixed sizes of the ZIP format; every number in it is little-endian.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDirectoryRecordSignature = 0x02014b50;
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kDirectoryRecordSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kMadeByUnix = 3;  // upper byte of "version made by"

// A field holding all ones means that the real value is in a ZIP64 record.
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;

inline std::uint16_t Read16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t Read32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(Read16(bytes)) | static_cast<std::uint32_t>(Read16(bytes + 2)) << 16;
}

// Exactly size bytes from the offset on; false when the file ends before or cannot be read.
inline bool ReadExactlyAt(InputFile& file, std::int64_t offset, unsigned char* buffer, std::size_t size) {
  if (!file.Seek(offset)) return false;
  for (std::size_t done = 0; done < size;) {
    const std::size_t got = file.Read(reinterpret_cast<char*>(buffer) + done, size - done);
    if (got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace tombal::zip
