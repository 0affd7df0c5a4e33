/*
 * Implements Platform on Linux: each wide path goes through ToOsPath, becoming UTF-8 with slashes,
 * before a POSIX call, and most results are that call's success. Program starts split the
 * Windows-style parameter string with SplitCommandLine and report errno as Windows instance codes,
 * so the engine sees the same numbers on both systems. Registry reads go to an INI file through
 * RegistryFile, and file access goes through InputFile and OutputFile.
 */
#include "platform/linux/LinuxPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "BuildSettings.h"
#include "platform/linux/CommandLine.h"
#include "platform/linux/RegistryFile.h"
#include "platform/OsPath.h"
#include "platform/TextConversion.h"

// Passed to posix_spawn, so a started program gets the updater's own environment.
extern char** environ;

namespace tombal {

namespace {

// The instance codes a Windows shell start reports.
int InstanceCodeForError(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    // Every other errno gives 31, still no more than 32, so the start reads as failed.
    default: return 31;
  }
}

}  // namespace

std::wstring LinuxPlatform::ExecutablePath() {
  char buffer[4096];
  // One byte is held back from the buffer; a failed readlink gives an empty path.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length < 0) return L"";
  return FromUtf8(std::string(buffer, static_cast<std::size_t>(length)));
}

bool LinuxPlatform::IsUserAnAdmin() { return geteuid() == 0; }

void LinuxPlatform::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SystemVersion LinuxPlatform::QuerySystemVersion() {
  SystemVersion version;
  // Always true on Linux, so checks for that Windows version pass.
  version.isWindows7OrLater = true;
  struct utsname name {};
  if (uname(&name) == 0) {
    char* rest = nullptr;
    // A release such as "6.8.0-generic" gives major 6, then minor 8 from the text after the first
    // dot.
    version.major = static_cast<std::uint32_t>(std::strtoul(name.release, &rest, 10));
    if (rest && *rest == '.') version.minor = static_cast<std::uint32_t>(std::strtoul(rest + 1, nullptr, 10));
  }
  return version;
}

// A child that is not waited for is reaped when the updater ends.
StartedProgram LinuxPlatform::StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait) {
  std::string program = ToOsPath(path);
  // The program path doubles as argv[0], as a started program expects.
  std::vector<std::string> arguments{program};
  for (const auto& argument : SplitCommandLine(parameters)) arguments.push_back(ToUtf8(argument));
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // POSIX_SPAWN_SETSID puts the child in a session of its own, apart from the updater's terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the path must name the program file itself.
  int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);

  StartedProgram started;
  if (error != 0) {
    started.instanceCode = InstanceCodeForError(error);
    return started;
  }
  started.started = true;
  // Any value above 32 marks success for callers that test the instance code.
  started.instanceCode = 42;
  started.processId = pid;
  return started;
}

void LinuxPlatform::WaitForProgram(const StartedProgram& program) {
  if (!program.started) return;
  int status = 0;
  // A wait cut short by a signal is retried; any other error ends the wait.
  while (waitpid(program.processId, &status, 0) < 0 && errno == EINTR) {
  }
}

bool LinuxPlatform::ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                                      std::size_t bufferChars) {
  const char* file = std::getenv("TOMBAL_REGISTRY");
  // A non-empty TOMBAL_REGISTRY names the file instead of the built-in default; the file is read
  // afresh on each call.
  return RegistryFile(file && *file ? file : settings::DefaultRegistryFile).Read(key, name, value, bufferChars);
}

std::unique_ptr<InputFile> LinuxPlatform::OpenForReading(const std::wstring& path) {
  return InputFile::Open(ToOsPath(path));
}

std::unique_ptr<OutputFile> LinuxPlatform::CreateForWriting(const std::wstring& path, OutputFile::Kind kind) {
  return OutputFile::Create(ToOsPath(path), kind);
}

bool LinuxPlatform::PathExists(const std::wstring& path) { return access(ToOsPath(path).c_str(), F_OK) == 0; }

MakeFolderResult LinuxPlatform::MakeFolder(const std::wstring& path) {
  // The 0755 mode is further reduced by the process umask.
  if (mkdir(ToOsPath(path).c_str(), 0755) == 0) return MakeFolderResult::Created;
  // EEXIST is reported even when the existing entry is a file rather than a folder.
  return errno == EEXIST ? MakeFolderResult::AlreadyExists : MakeFolderResult::Failed;
}

bool LinuxPlatform::RemoveFolder(const std::wstring& path) { return rmdir(ToOsPath(path).c_str()) == 0; }

bool LinuxPlatform::DeleteFile(const std::wstring& path) { return unlink(ToOsPath(path).c_str()) == 0; }

bool LinuxPlatform::RenameFile(const std::wstring& from, const std::wstring& to) {
  // rename replaces an existing target in one step, and fails across file systems.
  return rename(ToOsPath(from).c_str(), ToOsPath(to).c_str()) == 0;
}

// The blocks left to an ordinary user: the root reserve is not counted.
std::optional<std::uint64_t> LinuxPlatform::FreeSpace(const std::wstring& folder) {
  struct statvfs info {};
  if (statvfs(ToOsPath(folder).c_str(), &info) != 0) return std::nullopt;
  // Example: 1000 available blocks of 4096 bytes give 4096000.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool LinuxPlatform::SyncFolder(const std::wstring& path) {
  int fd = open(ToOsPath(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

std::vector<FolderEntry> LinuxPlatform::ListFolder(const std::wstring& path) {
  std::vector<FolderEntry> entries;
  const std::string folder = ToOsPath(path);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return entries;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // lstat does not follow links, so a link to a folder counts as no folder; entries come in
    // readdir's order.
    const bool isFolder = lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // Names are decoded from UTF-8; bytes that do not form UTF-8 become U+FFFD.
    entries.push_back({FromUtf8(name), isFolder});
  }
  closedir(listing);
  return entries;
}

}  // namespace tombal
