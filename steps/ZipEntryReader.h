#pragma once
#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/FileStreams.h"
#include "steps/ZipDirectory.h"

namespace tombal {

// Streams one entry's data out of a package, stored or deflated, through
// buffers of a fixed size, checking its length and CRC-32 on the way.
class ZipEntryReader {
 public:
  // Reads the entry's local header. Null when the entry cannot be read
  // safely: encrypted, a method other than stored or deflated, a local header
  // that does not match the directory, or data that would run past the entry's
  // region. The package must outlive the reader.
  static std::unique_ptr<ZipEntryReader> Open(InputFile& package, const ZipEntry& entry);
  ~ZipEntryReader();
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  // Up to size bytes of the entry's data; 0 at its end, and from the moment
  // the data turn out damaged (bytes beyond the declared length, a
  // decompression error, a package that ends early, leftovers).
  std::size_t Read(char* buffer, std::size_t size);
  // Once Read has returned 0: true when the data arrived whole, with the
  // declared length and checksum.
  bool Intact() const { return state_ == State::Intact; }

 private:
  enum class State { Reading, Intact, Damaged };

  ZipEntryReader(InputFile& package, const ZipEntry& entry);
  bool StartInflating();
  std::size_t ReadStored(char* buffer, std::size_t size);
  std::size_t ReadDeflated(char* buffer, std::size_t size);
  bool RefillInput();
  void Finish();

  InputFile& package_;
  const std::uint16_t method_;
  const std::uint32_t expectedCrc_;
  const std::uint32_t expectedSize_;
  std::uint32_t compressedLeft_;
  std::uint64_t produced_ = 0;
  uLong crc_;
  State state_ = State::Reading;
  z_stream inflater_{};
  bool inflating_ = false;
  bool streamEnded_ = false;
  std::array<unsigned char, 64 * 1024> input_{};
};

}  // namespace tombal
