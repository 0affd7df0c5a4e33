/*
 * Builds a ZIP package from a folder. The folder's files and folders are collected and sorted,
 * then each is written as a local header followed by its raw-deflated data, and the header is
 * rewritten in place once the CRC and sizes are known. The offsets, CRCs and sizes filled in while
 * writing then feed the central directory and the end record after the data. Everything goes to a
 * ".part" file that is renamed to the target only on success and removed on any failure.
 */
#include "tools/publish/PackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/publish/Utf8Path.h"

namespace tombal::publish {

namespace {

namespace fs = std::filesystem;

// Version 2.0 is what a reader needs to extract deflated entries; folders use the same value.
constexpr std::uint16_t kVersionNeeded = 20;                  // deflate
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;          // host Unix, ZIP version 2.0
// General-purpose flag bit 11 marks the name as UTF-8; it is set only for names with a byte of
// 0x80 or above.
constexpr std::uint16_t kFlagUtf8Name = 1 << 11;
// Sizes and offsets must fit the 32-bit header fields, because no ZIP64 records are written.
constexpr std::uint64_t kZip32Limit = 0xFFFFFFFFu;
constexpr std::size_t kChunk = 1 << 16;
// Unix file type bits for a regular file and for a folder, stored above the permission bits.
constexpr std::uint32_t kUnixFile = 0100000;
constexpr std::uint32_t kUnixFolder = 0040000;

// One package entry; its crc, sizes and offset are filled in while it is written and are read
// again for the central directory.
struct Entry {
  std::string name;  // '/' separated, folders end with '/'
  fs::path source;
  bool folder = false;
  std::uint32_t mode = 0;  // Unix type and permission bits
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// Little-endian, as ZIP stores all numbers: Put16(0x0814) appends 0x14 then 0x08.
void Put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

bool IsAscii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void SetDosTime(Entry& entry, fs::file_time_type modifiedAt) {
  const std::time_t modified = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(modifiedAt)));
  // One thread only: the shared result of std::localtime is safe here.
  const std::tm* converted = std::localtime(&modified);
  const std::tm local = converted ? *converted : std::tm{};
  // DOS dates count years from 1980, so older times are written as 1980.
  const int year = std::max(local.tm_year + 1900, 1980);
  entry.dosDate = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // Seconds are stored halved: 14:30:45 gives (14 << 11) | (30 << 5) | 22 = 29654.
  entry.dosTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// Every file and folder below the folder, sorted by entry name.
std::string CollectEntries(const fs::path& folder, std::vector<Entry>& entries) {
  std::error_code error;
  // symlink_status is used so that links are not followed; a link fails the file and folder test
  // and stops the collection.
  for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    if (error) break;
    const fs::file_status status = it->symlink_status(error);
    if (error) return "cannot read " + Utf8Of(it->path());
    if (!fs::is_regular_file(status) && !fs::is_directory(status))
      return Utf8Of(it->path()) + " is neither a file nor a folder (links are not packed)";
    Entry entry;
    entry.source = it->path();
    entry.folder = fs::is_directory(status);
    entry.name = Utf8Of(fs::relative(it->path(), folder)) + (entry.folder ? "/" : "");
    // std::filesystem's permission bits are the Unix ones, set-id bits included.
    entry.mode = (entry.folder ? kUnixFolder : kUnixFile) | (static_cast<std::uint32_t>(status.permissions()) & 07777);
    const fs::file_time_type modified = it->last_write_time(error);
    if (error) return "cannot read " + Utf8Of(it->path());
    SetDosTime(entry, modified);
    entries.push_back(std::move(entry));
  }
  if (error) return "cannot list " + Utf8Of(folder) + ": " + error.message();
  // Sorting by byte order puts a folder's "a/" entry before everything under it, such as "a/b".
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return "";
}

// 30 fixed bytes plus the name, with no extra field. For a file it is written first with zero CRC
// and sizes, then again with the same length once they are known, so the data after it is
// untouched.
std::string LocalHeader(const Entry& entry) {
  std::string header;
  Put32(header, 0x04034b50);
  Put16(header, kVersionNeeded);
  Put16(header, IsAscii(entry.name) ? 0 : kFlagUtf8Name);
  Put16(header, entry.folder ? 0 : Z_DEFLATED);
  Put16(header, entry.dosTime);
  Put16(header, entry.dosDate);
  Put32(header, entry.crc);
  Put32(header, static_cast<std::uint32_t>(entry.compressedSize));
  Put32(header, static_cast<std::uint32_t>(entry.size));
  Put16(header, static_cast<std::uint16_t>(entry.name.size()));
  Put16(header, 0);
  return header + entry.name;
}

// 46 fixed bytes plus the name, pointing back to the local header through entry.offset.
std::string CentralHeader(const Entry& entry) {
  std::string header;
  Put32(header, 0x02014b50);
  Put16(header, kMadeByUnix);
  Put16(header, kVersionNeeded);
  Put16(header, IsAscii(entry.name) ? 0 : kFlagUtf8Name);
  Put16(header, entry.folder ? 0 : Z_DEFLATED);
  Put16(header, entry.dosTime);
  Put16(header, entry.dosDate);
  Put32(header, entry.crc);
  Put32(header, static_cast<std::uint32_t>(entry.compressedSize));
  Put32(header, static_cast<std::uint32_t>(entry.size));
  Put16(header, static_cast<std::uint16_t>(entry.name.size()));
  Put16(header, 0);  // extra field
  Put16(header, 0);  // comment
  Put16(header, 0);  // disk
  Put16(header, 0);  // internal attributes
  // The Unix mode fills the upper 16 bits; 0x10 in the low byte is the MS-DOS folder attribute.
  Put32(header, (entry.mode << 16) | (entry.folder ? 0x10 : 0));  // Unix mode, MS-DOS folder bit
  Put32(header, static_cast<std::uint32_t>(entry.offset));
  return header + entry.name;
}

bool WriteBytes(std::ofstream& out, const std::string& bytes) {
  return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

// Deflates one file into the package, streaming, and fills in its CRC and sizes.
std::string DeflateFile(Entry& entry, std::ofstream& out) {
  std::ifstream in(entry.source, std::ios::binary);
  if (!in) return "cannot open " + Utf8Of(entry.source);
  z_stream stream{};
  // Negative window bits give raw deflate with no zlib header or checksum, as ZIP stores it; level
  // 9 compresses most.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return "zlib cannot start";
  std::vector<unsigned char> input(kChunk), output(kChunk);
  uLong crc = crc32(0, nullptr, 0);
  std::string problem;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH && problem.empty()) {
    in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) problem = "cannot read " + Utf8Of(entry.source);
    // A short read means the end of the file and switches to Z_FINISH; a file whose size is a
    // multiple of 64 KiB ends with an empty read that finishes the stream.
    flush = got < input.size() ? Z_FINISH : Z_NO_FLUSH;
    crc = crc32(crc, input.data(), static_cast<uInt>(got));
    entry.size += got;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(got);
    // Deflate is called again while it fills the whole output buffer, since more output may still
    // be pending.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, flush);
      const std::size_t produced = output.size() - stream.avail_out;
      if (!out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(produced)))
        problem = "cannot write the package";
      entry.compressedSize += produced;
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  entry.crc = static_cast<std::uint32_t>(crc);
  // The limit is checked only after the data is written; the caller then discards the part file.
  if (problem.empty() && (entry.size > kZip32Limit || entry.compressedSize > kZip32Limit))
    problem = Utf8Of(entry.source) + " is too large for a package (4 GiB at most)";
  return problem;
}

std::string WriteEntry(Entry& entry, std::ofstream& out) {
  // The entry starts where the stream now stands; this offset goes into its central header.
  entry.offset = static_cast<std::uint64_t>(static_cast<std::streamoff>(out.tellp()));
  if (entry.offset > kZip32Limit) return "the package would exceed 4 GiB";
  if (!WriteBytes(out, LocalHeader(entry))) return "cannot write the package";
  // A folder's first header is already final, because its CRC and sizes are zero.
  if (entry.folder) return "";
  if (auto problem = DeflateFile(entry, out); !problem.empty()) return problem;
  // The sizes are known only now: the header is written again in place.
  const std::streampos end = out.tellp();
  // The rewritten header has the same length as the first, and seeking back to end lets the next
  // entry follow the data.
  if (!out.seekp(static_cast<std::streamoff>(entry.offset)) || !WriteBytes(out, LocalHeader(entry)) || !out.seekp(end))
    return "cannot write the package";
  return "";
}

// 22 bytes: disk numbers 0, the entry count on this disk and in total, the directory size and
// offset, and no comment; the 16-bit counts fit because WritePackage refuses more than 65535
// entries.
std::string EndRecord(const std::vector<Entry>& entries, std::uint64_t directoryOffset, std::uint64_t directorySize) {
  std::string record;
  Put32(record, 0x06054b50);
  Put16(record, 0);
  Put16(record, 0);
  Put16(record, static_cast<std::uint16_t>(entries.size()));
  Put16(record, static_cast<std::uint16_t>(entries.size()));
  Put32(record, static_cast<std::uint32_t>(directorySize));
  Put32(record, static_cast<std::uint32_t>(directoryOffset));
  Put16(record, 0);
  return record;
}

}  // namespace

std::string WritePackage(const std::string& folder, const std::string& zipPath) {
  // The top of the folder must hold the update script; otherwise nothing is written.
  if (!fs::is_regular_file(PathFromUtf8(folder) / "update_script.vmq"))
    return folder + " holds no update_script.vmq";
  std::vector<Entry> entries;
  if (auto problem = CollectEntries(PathFromUtf8(folder), entries); !problem.empty()) return problem;
  if (entries.size() > 0xFFFF) return "too many files for a package (65535 at most)";

  // Writing goes to zipPath + ".part", so the target is only ever replaced by a complete package.
  const fs::path temporary = PathFromUtf8(zipPath + ".part");
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot create " + Utf8Of(temporary);
  std::string problem;
  for (auto& entry : entries) {
    problem = WriteEntry(entry, out);
    if (!problem.empty()) break;
  }
  if (problem.empty()) {
    const auto directoryOffset = static_cast<std::uint64_t>(static_cast<std::streamoff>(out.tellp()));
    std::string directory;
    for (const auto& entry : entries) directory += CentralHeader(entry);
    if (directoryOffset > kZip32Limit || !WriteBytes(out, directory + EndRecord(entries, directoryOffset, directory.size())))
      problem = "cannot write the package";
  }
  // close flushes the buffer, so a late write error shows up only through fail() afterwards.
  out.close();
  if (out.fail() && problem.empty()) problem = "cannot write the package";
  std::error_code error;
  if (problem.empty()) {
    fs::rename(temporary, PathFromUtf8(zipPath), error);
    if (error) problem = "cannot create " + zipPath;
  }
  // The part file is removed on any failure, including a failed rename.
  if (!problem.empty()) fs::remove(temporary, error);
  return problem;
}

}  // namespace tombal::publish
