#include "steps/ZipEntryReader.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "steps/ZipFormat.h"

namespace tombal {

using namespace zip;

namespace {

// Where the entry's data begin, when its local header agrees with the
// directory (signature, name, method, no encryption) and the data end inside
// the entry's region. Sizes and checksum come from the directory: with a data
// descriptor the local header has none.
std::optional<std::int64_t> DataStart(InputFile& package, const ZipEntry& entry) {
  unsigned char header[kLocalHeaderSize];
  if (!ReadExactlyAt(package, entry.localHeaderOffset, header, sizeof header)) return std::nullopt;
  const std::size_t nameLength = Read16(header + 26);
  const bool encrypted = ((Read16(header + 6) | entry.flags) & kFlagEncrypted) != 0;
  const bool agrees = Read32(header) == kLocalHeaderSignature && Read16(header + 8) == entry.method && !encrypted &&
                      nameLength == entry.storedName.size();
  if (!agrees) return std::nullopt;
  const std::int64_t dataStart =
      std::int64_t{entry.localHeaderOffset} + static_cast<std::int64_t>(kLocalHeaderSize + nameLength) + Read16(header + 28);
  if (dataStart + entry.compressedSize > entry.regionEnd) return std::nullopt;
  std::string name(nameLength, '\0');
  if (!ReadExactlyAt(package, entry.localHeaderOffset + kLocalHeaderSize, reinterpret_cast<unsigned char*>(name.data()),
                     nameLength) ||
      name != entry.storedName) {
    return std::nullopt;
  }
  return dataStart;
}

bool MethodReadable(const ZipEntry& entry) {
  if (entry.method == kMethodStored) return entry.compressedSize == entry.uncompressedSize;
  return entry.method == kMethodDeflated;
}

}  // namespace

std::unique_ptr<ZipEntryReader> ZipEntryReader::Open(InputFile& package, const ZipEntry& entry) {
  if (!MethodReadable(entry)) return nullptr;
  auto dataStart = DataStart(package, entry);
  if (!dataStart || !package.Seek(*dataStart)) return nullptr;
  std::unique_ptr<ZipEntryReader> reader(new ZipEntryReader(package, entry));
  if (entry.method == kMethodDeflated && !reader->StartInflating()) return nullptr;
  return reader;
}

ZipEntryReader::ZipEntryReader(InputFile& package, const ZipEntry& entry)
    : package_(package),
      method_(entry.method),
      expectedCrc_(entry.crc32),
      expectedSize_(entry.uncompressedSize),
      compressedLeft_(entry.compressedSize),
      crc_(crc32(0, nullptr, 0)) {}

ZipEntryReader::~ZipEntryReader() {
  if (inflating_) inflateEnd(&inflater_);
}

bool ZipEntryReader::StartInflating() {
  // Negative window bits: raw deflate data, as ZIP stores them, without a zlib header.
  inflating_ = inflateInit2(&inflater_, -MAX_WBITS) == Z_OK;
  return inflating_;
}

std::size_t ZipEntryReader::Read(char* buffer, std::size_t size) {
  if (state_ != State::Reading || size == 0) return 0;
  // One byte more than the declared length is enough to see that the entry is longer.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
      {size, std::uint64_t{expectedSize_} - produced_ + 1, std::uint64_t{UINT_MAX}}));
  const std::size_t got = method_ == kMethodStored ? ReadStored(buffer, wanted) : ReadDeflated(buffer, wanted);
  produced_ += got;
  if (state_ == State::Damaged || produced_ > expectedSize_) {
    state_ = State::Damaged;
    return 0;
  }
  if (got == 0) {
    Finish();
    return 0;
  }
  crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
  return got;
}

std::size_t ZipEntryReader::ReadStored(char* buffer, std::size_t size) {
  const std::size_t wanted = std::min<std::size_t>(size, compressedLeft_);
  if (wanted == 0) return 0;
  const std::size_t got = package_.Read(buffer, wanted);
  if (got == 0) state_ = State::Damaged;  // the package ends before the entry
  compressedLeft_ -= static_cast<std::uint32_t>(got);
  return got;
}

std::size_t ZipEntryReader::ReadDeflated(char* buffer, std::size_t size) {
  if (streamEnded_) return 0;
  inflater_.next_out = reinterpret_cast<Bytef*>(buffer);
  inflater_.avail_out = static_cast<uInt>(size);
  // Each round consumes input, produces output, ends the stream or fails,
  // so a damaged entry cannot keep the loop going.
  while (inflater_.avail_out == size) {
    if (inflater_.avail_in == 0 && compressedLeft_ > 0 && !RefillInput()) break;
    const int status = inflate(&inflater_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      streamEnded_ = true;
      break;
    }
    if (status != Z_OK) {
      state_ = State::Damaged;
      break;
    }
  }
  return size - inflater_.avail_out;
}

bool ZipEntryReader::RefillInput() {
  const std::size_t got = package_.Read(reinterpret_cast<char*>(input_.data()),
                                        std::min<std::size_t>(input_.size(), compressedLeft_));
  if (got == 0) {
    state_ = State::Damaged;
    return false;
  }
  compressedLeft_ -= static_cast<std::uint32_t>(got);
  inflater_.next_in = input_.data();
  inflater_.avail_in = static_cast<uInt>(got);
  return true;
}

// The data ended: all of the entry's compressed bytes used up, nothing left
// over, the declared length and checksum met.
void ZipEntryReader::Finish() {
  const bool allInputUsed = compressedLeft_ == 0 && (method_ == kMethodStored || (streamEnded_ && inflater_.avail_in == 0));
  const bool intact = allInputUsed && produced_ == expectedSize_ && crc_ == expectedCrc_;
  state_ = intact ? State::Intact : State::Damaged;
}

}  // namespace tombal
