/*
 * Helpers for the Windows-side tests. WideTempDir makes a randomly named folder under the system
 * temporary folder and removes it with all its contents when destroyed. ReadBytes and WriteBytes
 * move whole files as raw bytes. WinePathOf maps a Linux path onto Wine's drive Z:, and
 * TestProgramFolder gives the running executable's folder.
 */
#include "tests/windows/WindowsTestSupport.h"

#include <windows.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/TextConversion.h"

namespace tombal::testing {

WideTempDir::WideTempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  // Up to 100 random names are tried. create_directory returns false for a name that already
  // exists, so a clash only costs one attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / (L"tombal-win-" + std::to_wstring(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

WideTempDir::~WideTempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing, even when the folder is missing or
  // still in use.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) throw std::runtime_error("cannot write a test file");
}

std::wstring WinePathOf(const std::string& linuxPath) {
  // For example, "/tmp/a b" becomes "Z:\tmp\a b". The path is converted from UTF-8 first, so
  // non-ASCII names survive.
  std::wstring path = L"Z:" + FromUtf8(linuxPath);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring TestProgramFolder() {
  wchar_t buffer[MAX_PATH] = {};
  std::wstring path(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
  // GetModuleFileNameW's return value is the copied length. "C:\t\run.exe" gives "C:\t\", and a
  // path without a backslash gives an empty string.
  return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace tombal::testing
