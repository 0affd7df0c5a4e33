#pragma once
#include "platform/Platform.h"

namespace tombal {

// The product's platform on Windows: the system's own calls, paths passed to
// the wide-character calls as the program builds them.
class WindowsPlatform : public Platform {
 public:
  std::wstring ExecutablePath() override;
  bool IsUserAnAdmin() override;
  void Sleep(int milliseconds) override;
  SystemVersion QuerySystemVersion() override;
  StartedProgram StartProgram(const std::wstring& path, const std::wstring& parameters, ProgramWait wait) override;
  void WaitForProgram(const StartedProgram& program) override;
  bool ReadRegistryValue(const std::wstring& key, const std::wstring& name, std::wstring& value,
                         std::size_t bufferChars) override;
  std::unique_ptr<InputFile> OpenForReading(const std::wstring& path) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::wstring& path, OutputFile::Kind kind) override;
  bool PathExists(const std::wstring& path) override;
  bool PathFound(const std::wstring& path) override;
  MakeFolderResult MakeFolder(const std::wstring& path) override;
  bool RemoveFolder(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool RenameFile(const std::wstring& from, const std::wstring& to) override;
  std::optional<std::uint64_t> FreeSpace(const std::wstring& folder) override;
  bool SyncFolder(const std::wstring& path) override;
  std::vector<FolderEntry> ListFolder(const std::wstring& path) override;
};

// The updates that need it need Windows 7 SP1 (version 6.1 with service pack
// 1), as the texts tell the user; later versions count whatever their pack.
bool CountsAsWindows7OrLater(std::uint32_t major, std::uint32_t minor, std::uint32_t servicePack);

}  // namespace tombal
