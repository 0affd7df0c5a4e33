#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/NativePlatform.h"

namespace tombal::testing {

// Real files, recorded waits and starts, injectable faults.
// A fault set for a path makes that operation fail there: always (count -1)
// or the next `count` times.
class FakePlatform : public NativePlatform {
 public:
  enum class Operation { OpenForReading, CreateForWriting, MakeFolder, RemoveFolder, DeleteFile, RenameFile };

  struct Start {
    std::wstring path;
    std::wstring parameters;
    ProgramWait wait;
  };

  void FailOn(Operation operation, const std::wstring& path, int count = -1) { faults_[{operation, path}] = count; }

  // What the fake answers.
  std::wstring executablePath = L"/opt/tombal/update_.exe";
  bool admin = true;
  SystemVersion version{6, 1, true};
  std::map<std::wstring, std::wstring> registry;  // value name -> value; empty: use the real registry file
  bool runStartedPrograms = false;                // else starts are only recorded
  bool startSucceeds = true;
  std::optional<std::optional<std::uint64_t>> freeSpace;  // when set, the answer for every folder (none: unknown)

  // What the code under test did.
  std::vector<int> waits;
  std::vector<Start> starts;
  std::vector<std::wstring> freeSpaceQueries;
  int programWaits = 0;

  std::wstring ExecutablePath() override { return executablePath; }
  bool IsUserAnAdmin() override { return admin; }
  void Sleep(int milliseconds) override { waits.push_back(milliseconds); }
  SystemVersion QuerySystemVersion() override { return version; }
  StartedProgram StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait wait) override;
  void WaitForProgram(const StartedProgram& program) override;
  bool ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                         std::size_t bufferChars) override;
  std::unique_ptr<InputFile> OpenForReading(const std::wstring& path) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::wstring& path, OutputFile::Kind kind) override;
  MakeFolderResult MakeFolder(const std::wstring& path) override;
  bool RemoveFolder(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool RenameFile(const std::wstring& from, const std::wstring& to) override;
  std::optional<std::uint64_t> FreeSpace(const std::wstring& folder) override;

 private:
  bool Faulty(Operation operation, const std::wstring& path);
  std::map<std::pair<Operation, std::wstring>, int> faults_;
};

}  // namespace tombal::testing
