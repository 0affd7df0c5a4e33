/*
 * Implements an in-memory file system for crash tests, made of shared Inode nodes that each hold
 * live state and a synced copy of it. Every mutating call first goes through Mutate, which counts
 * calls and throws SimulatedCrash at the armed one. Restart then puts the synced copies back in
 * place of the live state. Output files write straight into an Inode, and Commit takes the sync
 * and rename steps one Mutate at a time, so a crash can land between any two.
 */
#include "tests/support/MemoryPlatform.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/TemporaryFileName.h"

namespace tombal::testing {

// A node can sit in both entries and syncedEntries, so a rename or delete changes only the live
// map until the folder is synced. std::less<> lets a wstring_view find an entry without building a
// string.
struct MemoryPlatform::Inode {
  bool isFolder = false;
  std::string bytes, syncedBytes;
  unsigned mode = 0644, syncedMode = 0644;
  std::int64_t modified = 0;  // a stamp that changes with every write
  std::map<std::wstring, InodePtr, std::less<>> entries, syncedEntries;
};

namespace {

using InodePtr = MemoryPlatform::InodePtr;

// Views into the path: the crash sweeps look paths up millions of times.
std::vector<std::wstring_view> Components(std::wstring_view path) {
  // Splits at either separator and drops empty parts, so "/a//b\c/" gives a, b, c. The views point
  // into path.
  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  for (std::size_t end = 0; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != L'\\' && path[end] != L'/') continue;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(std::string bytes, unsigned mode, std::int64_t modified)
      : bytes_(std::move(bytes)), mode_(mode), modified_(modified) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // Seek keeps position_ within the size, so at the end Read returns 0.
    const std::size_t count = std::min(size, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, count, buffer);
    position_ += count;
    return count;
  }
  bool Seek(std::int64_t offset) override {
    if (offset < 0 || static_cast<std::size_t>(offset) > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  bool Failed() const override { return false; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  unsigned Mode() const override { return mode_; }
  std::int64_t ModificationTime() const override { return modified_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  unsigned mode_;
  std::int64_t modified_;
};

// Each step of a commit that a real system takes one by one is a mutating
// call of its own, so a crash can fall between them.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryPlatform& platform, InodePtr file, Kind kind, std::wstring path, std::wstring target)
      : platform_(platform), file_(std::move(file)), kind_(kind), path_(std::move(path)), target_(std::move(target)) {
    // SetMode changes only this copy, which reaches the inode at Commit.
    mode_ = file_->mode;
  }
  ~MemoryOutputFile() override {
    // After a crash the temporary stays where a killed process would leave it; otherwise an
    // uncommitted temporary is removed.
    if (kind_ == Kind::ReplaceWhenComplete && !committed_ && !platform_.crashed()) platform_.DiscardTemporary(path_);
  }
  bool Write(const char* data, std::size_t size) override {
    if (!platform_.Mutate()) return false;
    file_->bytes.append(data, size);
    platform_.Touch(file_);
    return true;
  }
  bool Flush() override { return true; }
  void SetMode(unsigned mode) override { mode_ = mode; }
  bool Commit() override {
    // A Direct file counts as committed at once, without a sync, and a repeated Commit reports
    // success.
    if (committed_ || kind_ == Kind::Direct) return committed_ = true;
    file_->mode = mode_;
    // Up to three mutating calls follow: sync the file, rename the temporary over the target when
    // replacing, then sync the target's folder.
    if (!platform_.Mutate()) return false;
    platform_.SyncFile(file_);
    if (kind_ == Kind::ReplaceWhenComplete) {
      if (!platform_.Mutate() || !platform_.MoveEntry(path_, target_)) return false;
    }
    committed_ = true;
    // The folder is the target's text up to and including its last separator, so "/prg/a.txt"
    // gives "/prg/". With no separator it is empty, which Find resolves to the root.
    return platform_.SyncFolder(target_.substr(0, target_.find_last_of(L"\\/") + 1));
  }

 private:
  MemoryPlatform& platform_;
  InodePtr file_;
  Kind kind_;
  std::wstring path_;
  std::wstring target_;
  unsigned mode_;
  bool committed_ = false;
};

}  // namespace

MemoryPlatform::MemoryPlatform() : root_(std::make_shared<Inode>()) { root_->isFolder = true; }

MemoryPlatform::~MemoryPlatform() = default;

std::unique_ptr<MemoryPlatform> MemoryPlatform::Copy() const {
  auto copy = std::make_unique<MemoryPlatform>();
  copy->registry = registry;
  copy->failCreating_ = failCreating_;
  // Maps each original node to its copy, so a node held by both entry maps is copied once and
  // stays shared.
  std::map<const Inode*, InodePtr> copies;
  std::function<InodePtr(const InodePtr&)> copyOf = [&](const InodePtr& node) {
    auto& existing = copies[node.get()];
    if (existing) return existing;
    existing = std::make_shared<Inode>(*node);
    InodePtr result = existing;
    for (auto* entries : {&result->entries, &result->syncedEntries})
      for (auto& [name, child] : *entries) child = copyOf(child);
    return result;
  };
  copy->root_ = copyOf(root_);
  return copy;
}

void MemoryPlatform::AddFolder(const std::wstring& path) {
  std::wstring prefix;
  for (const auto part : Components(path)) {
    prefix.append(L"/").append(part);
    if (Find(prefix)) continue;
    auto folder = std::make_shared<Inode>();
    folder->isFolder = true;
    AddNode(prefix, folder);
  }
}

void MemoryPlatform::AddFile(const std::wstring& path, const std::string& bytes, unsigned mode) {
  auto file = std::make_shared<Inode>();
  file->bytes = file->syncedBytes = bytes;
  file->mode = file->syncedMode = mode;
  Touch(file);
  std::wstring name;
  // Any old node is dropped from the live entries, and AddNode puts the new one in both maps, so
  // the file is durable at once.
  if (auto parent = Parent(path, name); parent && parent->entries.count(name)) parent->entries.erase(name);
  AddNode(path, file);
}

void MemoryPlatform::AddNode(const std::wstring& path, const InodePtr& node) {
  std::wstring name;
  auto parent = Parent(path, name);
  // A missing parent is created with its ancestors, from the canonical path up to its last '/',
  // and then looked up again.
  if (!parent) {
    AddFolder(Canonical(path).substr(0, Canonical(path).rfind(L'/')));
    parent = Parent(path, name);
  }
  parent->entries[name] = node;
  parent->syncedEntries[name] = node;
}

// Joins the non-empty parts, each after a '/', so "a\b/" and "/a/b" both give "/a/b". An empty
// path gives an empty string.
std::wstring MemoryPlatform::Canonical(const std::wstring& path) {
  std::wstring canonical;
  for (const auto part : Components(path)) canonical.append(L"/").append(part);
  return canonical;
}

MemoryPlatform::InodePtr MemoryPlatform::Lookup(std::span<const std::wstring_view> parts) const {
  // Walks by pointer to the stored shared_ptr, so counts change only when the result is returned.
  // A file in mid-path ends the walk with null.
  const InodePtr* node = &root_;
  for (const auto part : parts) {
    if (!(*node)->isFolder) return nullptr;
    auto entry = (*node)->entries.find(part);
    if (entry == (*node)->entries.end()) return nullptr;
    node = &entry->second;
  }
  return *node;
}

MemoryPlatform::InodePtr MemoryPlatform::Find(const std::wstring& path) const { return Lookup(Components(path)); }

MemoryPlatform::InodePtr MemoryPlatform::Parent(const std::wstring& path, std::wstring& name) const {
  const auto parts = Components(path);
  if (parts.empty()) return nullptr;
  name = parts.back();
  InodePtr parent = Lookup({parts.data(), parts.size() - 1});
  return parent && parent->isFolder ? parent : nullptr;
}

MemoryPlatform::Tree MemoryPlatform::Snapshot() const {
  Tree tree;
  // Depth first with an explicit stack, starting from the root at the empty path, so keys look
  // like "/a/b". Folders get no bytes and mode 0.
  std::vector<std::pair<std::wstring, InodePtr>> pending{{L"", root_}};
  while (!pending.empty()) {
    auto [path, folder] = pending.back();
    pending.pop_back();
    for (const auto& [name, node] : folder->entries) {
      const std::wstring child = path + L"/" + name;
      tree[child] = Node{node->isFolder, node->isFolder ? "" : node->bytes, node->isFolder ? 0 : node->mode};
      if (node->isFolder) pending.push_back({child, node});
    }
  }
  return tree;
}

bool MemoryPlatform::Mutate() {
  if (crashed_) return false;
  // Counting starts from 1, so with crashAt_ at 3 the third call throws; a crashAt_ of 0 never
  // matches.
  if (++calls_ == crashAt_) {
    crashed_ = true;
    throw SimulatedCrash();
  }
  return true;
}

void MemoryPlatform::Touch(const InodePtr& file) { file->modified = ++modifications_; }

void MemoryPlatform::SyncFile(const InodePtr& file) {
  file->syncedBytes = file->bytes;
  file->syncedMode = file->mode;
}

// What a power cut leaves: each folder's synced entries, each file's synced
// bytes and mode.
void MemoryPlatform::Restart() {
  // Each folder's entries are reset before it is descended, so only nodes reachable through synced
  // entries are visited and restored.
  std::vector<InodePtr> pending{root_};
  while (!pending.empty()) {
    InodePtr folder = pending.back();
    pending.pop_back();
    folder->entries = folder->syncedEntries;
    for (const auto& [name, node] : folder->entries) {
      if (node->isFolder) {
        pending.push_back(node);
      } else {
        node->bytes = node->syncedBytes;
        node->mode = node->syncedMode;
      }
    }
  }
  crashed_ = false;
  calls_ = 0;
  crashAt_ = 0;
}

StartedProgram MemoryPlatform::StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait) {
  StartedProgram program;
  if (!Mutate()) return program;
  starts.push_back(path + L" " + parameters);
  program.started = true;
  program.instanceCode = 42;
  return program;
}

// A crash here is one while the program runs.
void MemoryPlatform::WaitForProgram(const StartedProgram&) { Mutate(); }

bool MemoryPlatform::ReadRegistryValue(const std::wstring&, const std::wstring& name, std::wstring& value,
                                       std::size_t bufferChars) {
  auto found = registry.find(name);
  // The value needs room for one more character than its text, so 5 characters need a buffer of 6.
  // The key is not consulted.
  if (found == registry.end() || found->second.size() + 1 > bufferChars) return false;
  value = found->second;
  return true;
}

std::unique_ptr<InputFile> MemoryPlatform::OpenForReading(const std::wstring& path) {
  InodePtr node = Find(path);
  if (!node || node->isFolder) return nullptr;
  return std::make_unique<MemoryInputFile>(node->bytes, node->mode, node->modified);
}

std::unique_ptr<OutputFile> MemoryPlatform::CreateForWriting(const std::wstring& path, OutputFile::Kind kind) {
  // Each creation of the path counts the fault down; once it is at or below 0, creation returns
  // null. So FailCreating(p, 2) lets two creations through. No Mutate is counted for these.
  if (!failCreating_.empty()) {
    if (auto fault = failCreating_.find(Canonical(path)); fault != failCreating_.end() && fault->second-- <= 0)
      return nullptr;
  }
  std::wstring name;
  InodePtr parent = Parent(path, name);
  InodePtr existing = Find(path);
  // Mutate runs only after the parent and folder checks, so those failures count no call.
  if (!parent || (existing && existing->isFolder) || !Mutate()) return nullptr;
  if (kind != OutputFile::Kind::ReplaceWhenComplete) {
    if (!existing) {
      existing = std::make_shared<Inode>();
      // A new file enters only the live entries, so it vanishes on Restart unless its folder is
      // synced first.
      parent->entries[name] = existing;
    }
    if (kind == OutputFile::Kind::Direct) existing->bytes.clear();
    Touch(existing);
    return std::make_unique<MemoryOutputFile>(*this, existing, kind, path, path);
  }
  char random[8];
  // The counter is written as six digits, so the 7th temporary gets "000007" after the temporary
  // prefix.
  std::snprintf(random, sizeof random, "%06d", ++temporaryCounter_ % 1000000);
  const std::wstring temporaryName = std::wstring(kTemporaryFilePrefix) + std::wstring(random, random + 6);
  auto temporary = std::make_shared<Inode>();
  // A replacement starts with the mode of the file it replaces, or 0644.
  temporary->mode = existing ? existing->mode : 0644;
  parent->entries[temporaryName] = temporary;
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  return std::make_unique<MemoryOutputFile>(*this, temporary, kind, folder + temporaryName, path);
}

void MemoryPlatform::DiscardTemporary(const std::wstring& path) {
  std::wstring name;
  if (InodePtr parent = Parent(path, name)) parent->entries.erase(name);
}

bool MemoryPlatform::PathExists(const std::wstring& path) { return Find(path) != nullptr; }

MakeFolderResult MemoryPlatform::MakeFolder(const std::wstring& path) {
  std::wstring name;
  InodePtr parent = Parent(path, name);
  // Mutate runs first here, so a failure for a missing parent still counts.
  if (!Mutate() || !parent) return MakeFolderResult::Failed;
  if (parent->entries.count(name)) return MakeFolderResult::AlreadyExists;
  auto folder = std::make_shared<Inode>();
  folder->isFolder = true;
  parent->entries[name] = folder;
  return MakeFolderResult::Created;
}

bool MemoryPlatform::RemoveFolder(const std::wstring& path) {
  std::wstring name;
  InodePtr parent = Parent(path, name);
  InodePtr folder = Find(path);
  if (!Mutate() || !parent || !folder || !folder->isFolder || !folder->entries.empty()) return false;
  parent->entries.erase(name);
  return true;
}

bool MemoryPlatform::DeleteFile(const std::wstring& path) {
  std::wstring name;
  InodePtr parent = Parent(path, name);
  InodePtr file = Find(path);
  if (!Mutate() || !parent || !file || file->isFolder) return false;
  parent->entries.erase(name);
  return true;
}

bool MemoryPlatform::RenameFile(const std::wstring& from, const std::wstring& to) {
  return Mutate() && MoveEntry(from, to);
}

bool MemoryPlatform::MoveEntry(const std::wstring& from, const std::wstring& to) {
  std::wstring fromName, toName;
  InodePtr fromParent = Parent(from, fromName);
  InodePtr toParent = Parent(to, toName);
  InodePtr file = Find(from);
  InodePtr target = Find(to);
  // Only files move; an existing file at the destination is replaced in the live entries.
  if (!fromParent || !toParent || !file || file->isFolder || (target && target->isFolder)) return false;
  fromParent->entries.erase(fromName);
  toParent->entries[toName] = file;
  return true;
}

bool MemoryPlatform::SyncFolder(const std::wstring& path) {
  InodePtr folder = Find(path);
  if (!Mutate() || !folder || !folder->isFolder) return false;
  // Only the entries become durable; each file's contents still need SyncFile.
  folder->syncedEntries = folder->entries;
  return true;
}

std::vector<FolderEntry> MemoryPlatform::ListFolder(const std::wstring& path) {
  std::vector<FolderEntry> entries;
  InodePtr folder = Find(path);
  if (!folder || !folder->isFolder) return entries;
  for (const auto& [name, node] : folder->entries) entries.push_back({name, node->isFolder});
  return entries;
}

}  // namespace tombal::testing
