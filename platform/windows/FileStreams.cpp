/*
 * Implements InputFile and OutputFile on Windows with C streams over Win32 handles. Reads report a
 * fixed mode and the last write time in Unix nanoseconds. A ReplaceWhenComplete output writes a
 * fresh temporary file beside the target, flushes it to disk on Close and moves it over the target
 * in Commit; the destructor deletes the temporary unless Commit moved it. Append and Direct
 * outputs open the target itself, and only Direct skips the flush to disk.
 */
#include "platform/FileStreams.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <random>

#include "platform/TemporaryFileName.h"

namespace tombal {

namespace {

// Permission bits mean nothing to Windows; files report the usual ones.
constexpr unsigned kReportedMode = 0644;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing path counts as no folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FolderOf(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator + 1);
}

// In nanoseconds since 1970; Windows keeps it in 100-nanosecond steps since 1601.
std::int64_t ModificationTimeOf(std::FILE* file) {
  constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000;
  FILETIME written;
  if (!GetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), nullptr, nullptr, &written)) return 0;
  const std::int64_t steps = (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  // Example: 116444736000000000 plus 10000000 steps is one second after 1970, giving 1000000000
  // ns. A failed query gives 0.
  return (steps - kStepsFrom1601To1970) * 100;
}

// The stream takes the handle over; on failure the handle is closed.
std::FILE* AsStream(HANDLE handle) {
  // On success the descriptor owns the handle, and closing the descriptor closes the handle too.
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "wb");
  // _close also closes the handle, which the descriptor now owns.
  if (!file) _close(descriptor);
  return file;
}

// A fresh file of a unique name in the target's folder, so that the final
// move stays within one volume; named as TemporaryFileName.h says.
struct Temporary {
  std::wstring path;
  std::FILE* file = nullptr;
};

Temporary CreateTemporaryBeside(const std::wstring& target) {
  // Shared by every call, so temporaries made in this process differ even if random_device repeats
  // a value.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::wstring folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    // Masked to 24 bits, which %06x prints as exactly six lowercase hex digits, the form
    // IsTemporaryFileName accepts.
    std::swprintf(suffix, 16, L"%06x", (random() + ++counter) & 0xFFFFFF);
    const std::wstring path = folder + std::wstring(kTemporaryFilePrefix) + suffix;
    // CREATE_NEW fails rather than open an existing file, so no file is overwritten;
    // FILE_SHARE_READ still lets others read it while it is written.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Only a name clash is retried, up to 100 times; any other error ends the search with an
      // empty Temporary.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    std::FILE* file = AsStream(handle);
    // The empty temporary is removed when no stream could be made over it.
    if (!file) DeleteFileW(path.c_str());
    return {file ? path : L"", file};
  }
  return {};
}

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const OsPath& osPath) {
  std::FILE* file = _wfopen(osPath.c_str(), L"rb");
  if (!file) return nullptr;
  struct _stat64 info {};
  // The folder check keeps InputFile for regular files, matching OpenForReading's null for
  // folders.
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFDIR)) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<InputFile>(new InputFile(file, info.st_size, kReportedMode, ModificationTimeOf(file)));
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}

bool InputFile::Seek(std::int64_t offset) {
  if (_fseeki64(file_, offset, SEEK_SET) != 0) failed_ = true;
  return !failed_;
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  std::size_t got = std::fread(buffer, 1, size, file_);
  if (got < size && std::ferror(file_)) failed_ = true;
  return got;
}

std::unique_ptr<OutputFile> OutputFile::Create(const OsPath& osPath, Kind kind) {
  if (kind != Kind::ReplaceWhenComplete) {
    std::FILE* file = _wfopen(osPath.c_str(), kind == Kind::Append ? L"ab" : L"wb");
    if (!file) return nullptr;
    // Append and Direct need no temporary: they write the target itself.
    return std::unique_ptr<OutputFile>(new OutputFile(file, kind, osPath, L"", kReportedMode));
  }
  // A folder cannot be replaced by a file.
  if (IsFolder(osPath)) return nullptr;
  Temporary temporary = CreateTemporaryBeside(osPath);
  if (!temporary.file) return nullptr;
  return std::unique_ptr<OutputFile>(new OutputFile(temporary.file, kind, osPath, temporary.path, kReportedMode));
}

OutputFile::~OutputFile() {
  Close();
  // Runs after Close: the handle was opened without delete sharing, so deleting while it is open
  // would fail.
  if (kind_ == Kind::ReplaceWhenComplete && !committed_ && !temporary_.empty()) DeleteFileW(temporary_.c_str());
}

bool OutputFile::Close() {
  if (!file_) return !failed_;
  if (std::fflush(file_) != 0) failed_ = true;
  // A replacement or append counts as closed only once its bytes have reached the disk; Direct
  // writes skip this.
  if (kind_ != Kind::Direct && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)))))
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

// The mode set by the caller is left unused: Windows keeps no Unix modes.
bool OutputFile::Commit() {
  // Repeated calls report the earlier result without moving again.
  if (committed_) return !failed_;
  // A failed Close leaves committed_ false, so the destructor deletes the temporary.
  if (!Close()) return false;
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH
  // returns only once the move has been flushed to disk.
  if (kind_ == Kind::ReplaceWhenComplete &&
      !MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  committed_ = true;
  return true;
}

}  // namespace tombal
