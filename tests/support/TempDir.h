#pragma once
#include <string>

namespace tombal::testing {

// A fresh folder in the system's temporary folder, removed with everything in
// it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }         // no trailing '/'
  std::wstring Prefix() const;                              // with a trailing backslash, as the engine forms paths
  std::string Join(const std::string& relative) const { return path_ + kSeparator + relative; }

 private:
#ifdef _WIN32
  static constexpr const char* kSeparator = "\\";
#else
  static constexpr const char* kSeparator = "/";
#endif
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);
unsigned FileMode(const std::string& path);

}  // namespace tombal::testing
