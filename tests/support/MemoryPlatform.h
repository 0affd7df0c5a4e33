#pragma once
#include <exception>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace tombal::testing {

// Thrown by MemoryPlatform at the mutating call chosen to crash at.
struct SimulatedCrash : std::exception {};

// A file system in memory that knows what is durable, in the manner of
// LevelDB's fault-injection environment: file contents and modes become
// durable when the file is synced, a folder's entries (files and folders
// created, renamed, deleted, removed in it) when the folder is synced. The
// program can be stopped at its k-th mutating call; Restart then forgets
// everything that was not durable, as a power cut would.
//
// Paths are split at '\' and '/'.
class MemoryPlatform : public Platform {
 public:
  struct Node {
    bool isFolder = false;
    std::string bytes;
    unsigned mode = 0;
    bool operator==(const Node&) const = default;
    friend void PrintTo(const Node& node, std::ostream* out) {
      if (node.isFolder) *out << "folder";
      else *out << "file \"" << node.bytes << "\" mode " << std::oct << node.mode << std::dec;
    }
  };
  using Tree = std::map<std::wstring, Node>;  // path with '/' -> node

  MemoryPlatform();
  ~MemoryPlatform() override;
  // A platform with a copy of this one's files, durable and not, and its registry.
  std::unique_ptr<MemoryPlatform> Copy() const;

  // Durable at once.
  void AddFolder(const std::wstring& path);
  void AddFile(const std::wstring& path, const std::string& bytes, unsigned mode = 0644);

  // Every file and folder as it is now.
  Tree Snapshot() const;
  // The next mutating call with this number (counted from 1 since the last
  // Restart) throws SimulatedCrash and every later call does nothing.
  void CrashAt(long call) { crashAt_ = call; }
  long mutatingCalls() const { return calls_; }
  bool crashed() const { return crashed_; }
  void Restart();
  // Creating this file fails, as a full disk would make it, once it has been
  // created `succeedFirst` times.
  void FailCreating(const std::wstring& path, int succeedFirst = 0) { failCreating_[Canonical(path)] = succeedFirst; }
  void ClearFaults() { failCreating_.clear(); }

  std::map<std::wstring, std::wstring> registry;
  std::vector<std::wstring> starts;

  std::wstring ExecutablePath() override { return L"/prg/update_.exe"; }
  bool IsUserAnAdmin() override { return true; }
  void Sleep(int) override {}
  SystemVersion QuerySystemVersion() override { return {6, 1, true}; }
  StartedProgram StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait wait) override;
  void WaitForProgram(const StartedProgram& program) override;
  bool ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                         std::size_t bufferChars) override;
  std::unique_ptr<InputFile> OpenForReading(const std::wstring& path) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::wstring& path, OutputFile::Kind kind) override;
  bool PathExists(const std::wstring& path) override;
  MakeFolderResult MakeFolder(const std::wstring& path) override;
  bool RemoveFolder(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool RenameFile(const std::wstring& from, const std::wstring& to) override;
  bool SyncFolder(const std::wstring& path) override;
  std::vector<FolderEntry> ListFolder(const std::wstring& path) override;
  std::optional<std::uint64_t> FreeSpace(const std::wstring&) override { return std::nullopt; }

  // For the files this platform hands out.
  struct Inode;
  using InodePtr = std::shared_ptr<Inode>;
  // Counts one mutating call; false once crashed (the call does nothing).
  bool Mutate();
  void SyncFile(const InodePtr& file);
  void Touch(const InodePtr& file);
  bool MoveEntry(const std::wstring& from, const std::wstring& to);
  void DiscardTemporary(const std::wstring& path);

 private:
  static std::wstring Canonical(const std::wstring& path);
  InodePtr Lookup(std::span<const std::wstring_view> parts) const;
  InodePtr Find(const std::wstring& path) const;
  // The folder that holds path, and the name in it; null when there is none.
  InodePtr Parent(const std::wstring& path, std::wstring& name) const;
  void AddNode(const std::wstring& path, const InodePtr& node);

  InodePtr root_;
  long calls_ = 0;
  long crashAt_ = 0;
  bool crashed_ = false;
  int temporaryCounter_ = 0;
  // Unique in the process, as the package reader caches by path, size and time.
  inline static std::int64_t modifications_ = 0;
  std::map<std::wstring, int> failCreating_;
};

}  // namespace tombal::testing
