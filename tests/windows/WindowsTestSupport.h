#pragma once
#include <filesystem>
#include <string>

namespace tombal::testing {

// A fresh folder in the system's temporary folder, named by wide text so that
// it can hold names beyond ISO 8859-1; removed at the end.
class WideTempDir {
 public:
  WideTempDir();
  ~WideTempDir();
  WideTempDir(const WideTempDir&) = delete;
  WideTempDir& operator=(const WideTempDir&) = delete;

  std::wstring Prefix() const { return path_.wstring() + L"\\"; }  // as the engine forms paths
  std::filesystem::path Path(const std::wstring& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The Windows form of a Linux path, through Wine's drive Z:.
std::wstring WinePathOf(const std::string& linuxPath);

// The folder that holds the running test program, with its backslash.
std::wstring TestProgramFolder();

}  // namespace tombal::testing
