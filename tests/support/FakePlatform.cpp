/*
 * Wraps NativePlatform with faults and recordings: each file operation first looks up its
 * operation and path in the fault table and, on a hit, fails without touching the disk, otherwise
 * passing on to the real implementation. Program starts and waits are always recorded and are run
 * for real only when runStartedPrograms is set; otherwise the start gets canned answers. The
 * registry and free space are answered from public fields when these are set, else from the real
 * platform, and free-space queries are recorded either way.
 */
#include "tests/support/FakePlatform.h"

namespace tombal::testing {

// A count of 0 means no fault; a negative count is never decremented, so it fails every time; a
// positive count fails that many times, e.g. 2 fails twice and then becomes 0.
bool FakePlatform::Faulty(Operation operation, const std::wstring& path) {
  auto fault = faults_.find({operation, path});
  if (fault == faults_.end() || fault->second == 0) return false;
  if (fault->second > 0) --fault->second;
  return true;
}

StartedProgram FakePlatform::StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait wait) {
  // The start is recorded even when the program then runs for real.
  starts.push_back({path, parameters, wait});
  if (runStartedPrograms) return NativePlatform::StartProgram(path, parameters, wait);
  StartedProgram program;
  program.started = startSucceeds;
  // The canned answer is started with code 42, or not started with code 2.
  program.instanceCode = startSucceeds ? 42 : 2;
  return program;
}

void FakePlatform::WaitForProgram(const StartedProgram& program) {
  // The wait is counted even when nothing was really started.
  ++programWaits;
  if (runStartedPrograms) NativePlatform::WaitForProgram(program);
}

bool FakePlatform::ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                                     std::size_t bufferChars) {
  // An empty map falls back to the real registry; otherwise only the value name is looked up and
  // the key is ignored.
  if (registry.empty()) return NativePlatform::ReadRegistryValue(key, name, value, bufferChars);
  auto found = registry.find(name);
  // The value and its terminator must fit in the buffer: "abc" needs bufferChars of at least 4.
  if (found == registry.end() || found->second.size() + 1 > bufferChars) return false;
  value = found->second;
  return true;
}

std::unique_ptr<InputFile> FakePlatform::OpenForReading(const std::wstring& path) {
  if (Faulty(Operation::OpenForReading, path)) return nullptr;
  return NativePlatform::OpenForReading(path);
}

std::unique_ptr<OutputFile> FakePlatform::CreateForWriting(const std::wstring& path, OutputFile::Kind kind) {
  if (Faulty(Operation::CreateForWriting, path)) return nullptr;
  return NativePlatform::CreateForWriting(path, kind);
}

MakeFolderResult FakePlatform::MakeFolder(const std::wstring& path) {
  if (Faulty(Operation::MakeFolder, path)) return MakeFolderResult::Failed;
  return NativePlatform::MakeFolder(path);
}

bool FakePlatform::RemoveFolder(const std::wstring& path) {
  // The fault is checked first, so a faulted path is never really removed.
  return !Faulty(Operation::RemoveFolder, path) && NativePlatform::RemoveFolder(path);
}

bool FakePlatform::DeleteFile(const std::wstring& path) {
  return !Faulty(Operation::DeleteFile, path) && NativePlatform::DeleteFile(path);
}

bool FakePlatform::RenameFile(const std::wstring& from, const std::wstring& to) {
  // The fault is keyed by the source path only, not by the destination.
  return !Faulty(Operation::RenameFile, from) && NativePlatform::RenameFile(from, to);
}

std::optional<std::uint64_t> FakePlatform::FreeSpace(const std::wstring& folder) {
  freeSpaceQueries.push_back(folder);
  // When freeSpace is set, its inner value is returned even if it is empty, meaning the space is
  // unknown.
  return freeSpace ? *freeSpace : NativePlatform::FreeSpace(folder);
}

}  // namespace tombal::testing
