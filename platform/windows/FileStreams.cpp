#include "platform/FileStreams.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>
#include <sys/stat.h>

namespace tombal {

namespace {

// Permission bits mean nothing to Windows; files report the usual ones.
constexpr unsigned kReportedMode = 0644;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FolderOf(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator + 1);
}

// A fresh, empty file of a unique name in the target's folder, so that the
// final move stays within one volume.
std::wstring CreateTemporaryBeside(const std::wstring& target) {
  wchar_t name[MAX_PATH] = {};
  if (GetTempFileNameW(FolderOf(target).c_str(), L"tmb", 0, name) == 0) return L"";
  return name;
}

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const OsPath& osPath) {
  std::FILE* file = _wfopen(osPath.c_str(), L"rb");
  if (!file) return nullptr;
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFDIR)) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<InputFile>(new InputFile(file, info.st_size, kReportedMode));
}

InputFile::~InputFile() { std::fclose(file_); }

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  std::size_t got = std::fread(buffer, 1, size, file_);
  if (got < size && std::ferror(file_)) failed_ = true;
  return got;
}

std::unique_ptr<OutputFile> OutputFile::Create(const OsPath& osPath, Kind kind) {
  if (kind == Kind::Direct) {
    std::FILE* file = _wfopen(osPath.c_str(), L"wb");
    if (!file) return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(file, kind, osPath, L"", kReportedMode));
  }
  if (IsFolder(osPath)) return nullptr;
  const std::wstring temporary = CreateTemporaryBeside(osPath);
  if (temporary.empty()) return nullptr;
  std::FILE* file = _wfopen(temporary.c_str(), L"wb");
  if (!file) {
    DeleteFileW(temporary.c_str());
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(file, kind, osPath, temporary, kReportedMode));
}

OutputFile::OutputFile(std::FILE* file, Kind kind, OsPath target, OsPath temporary, unsigned mode)
    : file_(file), kind_(kind), target_(std::move(target)), temporary_(std::move(temporary)), mode_(mode) {}

OutputFile::~OutputFile() {
  Close();
  if (kind_ == Kind::ReplaceWhenComplete && !committed_) DeleteFileW(temporary_.c_str());
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (failed_ || !file_) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool OutputFile::Flush() {
  if (!file_ || std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool OutputFile::Close() {
  if (!file_) return !failed_;
  if (std::fflush(file_) != 0) failed_ = true;
  if (kind_ == Kind::ReplaceWhenComplete &&
      !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)))))
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

// The mode set by the caller is left unused: Windows keeps no Unix modes.
bool OutputFile::Commit() {
  if (committed_) return !failed_;
  if (!Close()) return false;
  if (kind_ == Kind::ReplaceWhenComplete &&
      !MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  committed_ = true;
  return true;
}

}  // namespace tombal
