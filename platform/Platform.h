#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileStreams.h"

namespace tombal {

struct SystemVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  bool isWindows7OrLater = false;
};

// A program started on behalf of the updater or of an update script.
struct StartedProgram {
  bool started = false;
  int instanceCode = 0;  // above 32 when started, else the system's error code (2 not found, 5 access denied, ...)
  int processId = -1;
  void* processHandle = nullptr;  // Windows: kept only for a program that is waited for
};

// Whether the caller waits for the program, which then needs its process kept.
enum class ProgramWait { No, Yes };

enum class MakeFolderResult { Created, AlreadyExists, Failed };

struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
};

// Every system service the updater relies on. The engine calls only this;
// LinuxPlatform is the product's implementation, tests substitute a fake.
// Paths are given as the program builds them, with backslashes.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::wstring ExecutablePath() = 0;
  virtual bool IsUserAnAdmin() = 0;
  virtual void Sleep(int milliseconds) = 0;
  virtual SystemVersion QuerySystemVersion() = 0;

  // Starts the program file itself (never a shell) with the parameter string
  // split by the Windows command-line rules; the child outlives the updater.
  virtual StartedProgram StartProgram(const std::wstring& path, const std::wstring& parameters,
                                      ProgramWait wait) = 0;
  // Waits without a time limit, then lets go of the process.
  virtual void WaitForProgram(const StartedProgram& program) = 0;

  // Read-only registry: false when the key or value is missing or the value
  // does not fit a buffer of bufferChars characters with its terminator.
  virtual bool ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                                 std::size_t bufferChars = 260) = 0;

  // Files and folders.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::wstring& path) = 0;  // null for folders too
  virtual std::unique_ptr<OutputFile> CreateForWriting(const std::wstring& path, OutputFile::Kind kind) = 0;
  virtual bool PathExists(const std::wstring& path) = 0;  // file or folder (_access)
  // The search for a file or folder (FindFirstFileW): a name ending in a
  // separator finds nothing on Windows.
  virtual bool PathFound(const std::wstring& path) { return PathExists(path); }
  virtual MakeFolderResult MakeFolder(const std::wstring& path) = 0;
  virtual bool RemoveFolder(const std::wstring& path) = 0;  // empty folders only
  virtual bool DeleteFile(const std::wstring& path) = 0;    // never a folder
  virtual bool RenameFile(const std::wstring& from, const std::wstring& to) = 0;
  // Bytes that may still be written on the file system that holds the
  // folder; none when the system cannot tell.
  virtual std::optional<std::uint64_t> FreeSpace(const std::wstring& folder) = 0;
  // Makes the folder's entries durable: files created, renamed or deleted in
  // it and folders made or removed in it survive a power cut from then on.
  // A replacement (OutputFile::Commit) already does this for its own folder.
  virtual bool SyncFolder(const std::wstring& path) = 0;
  // The folder's entries without "." and ".."; empty when it cannot be read.
  virtual std::vector<FolderEntry> ListFolder(const std::wstring& path) = 0;
};

}  // namespace tombal
