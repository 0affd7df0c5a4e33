#include "platform/FileStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/TemporaryFileName.h"
#include "platform/TextConversion.h"

namespace tombal {

std::unique_ptr<InputFile> InputFile::Open(const OsPath& osPath) {
  std::FILE* file = std::fopen(osPath.c_str(), "rb");
  if (!file) return nullptr;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  const std::int64_t modified = info.st_mtim.tv_sec * std::int64_t{1000000000} + info.st_mtim.tv_nsec;
  return std::unique_ptr<InputFile>(new InputFile(file, info.st_size, info.st_mode & 07777, modified));
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  std::size_t got = std::fread(buffer, 1, size, file_);
  if (got < size && std::ferror(file_)) failed_ = true;
  return got;
}

bool InputFile::Seek(std::int64_t offset) {
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) failed_ = true;
  return !failed_;
}

namespace {

constexpr int kMostLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Where a symbolic link finally points (the path itself when it is none), so
// that a replacement is written there and the link stays a link.
std::string FinalLinkTarget(std::string path) {
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
  return path;
}

// The folder's entries (a rename, a new file) reach the disk only with the
// folder itself.
bool SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// A replacement keeps the owner and group of the file it replaces. Without
// the right to give a file away (not root) it stays the caller's.
bool GiveToOwnerOf(int fd, const struct stat& replaced) { return fchown(fd, replaced.st_uid, replaced.st_gid) == 0; }

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const OsPath& osPath, Kind kind) {
  if (kind != Kind::ReplaceWhenComplete) {
    std::FILE* file = std::fopen(osPath.c_str(), kind == Kind::Append ? "ab" : "wb");
    if (!file) return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(file, kind, osPath, "", 0));
  }
  const std::string target = FinalLinkTarget(osPath);
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return nullptr;
  const bool replacesFile = exists && S_ISREG(info.st_mode);
  std::string pattern = FolderOf(target) + ToUtf8(std::wstring(kTemporaryFilePrefix)) + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  if (replacesFile) GiveToOwnerOf(fd, info);
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(pattern.c_str());
    return nullptr;
  }
  const unsigned mode = replacesFile ? info.st_mode & 07777 : 0644;
  return std::unique_ptr<OutputFile>(new OutputFile(file, kind, target, pattern, mode));
}

OutputFile::~OutputFile() {
  Close();
  if (kind_ == Kind::ReplaceWhenComplete && !committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::Close() {
  if (!file_) return !failed_;
  if (std::fflush(file_) != 0) failed_ = true;
  // The mode is set before the sync, so it is as durable as the bytes.
  if (kind_ == Kind::ReplaceWhenComplete && fchmod(fileno(file_), mode_) != 0) failed_ = true;
  if (kind_ != Kind::Direct && fsync(fileno(file_)) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool OutputFile::Commit() {
  if (committed_) return !failed_;
  if (!Close()) return false;
  if (kind_ == Kind::ReplaceWhenComplete && rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return kind_ == Kind::Direct || SyncFolder(FolderOf(target_));
}

}  // namespace tombal
