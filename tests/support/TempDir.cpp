/*
 * Gives tests a scratch folder and small file helpers built on std::filesystem. The constructor
 * makes a uniquely named folder under the system temporary folder, and the destructor deletes it
 * with everything inside. Anything made through path(), Join() or Prefix() therefore goes away
 * when the object leaves scope. The helpers read and write whole files in binary, tell files from
 * folders, and report permission bits.
 */
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/TextConversion.h"

namespace tombal::testing {

TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  // Up to 100 random names are tried. create_directory returns false when a name is already taken,
  // so a clash just moves on to the next number.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("tombal-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code swallows failures, so the destructor never throws, even if a file inside is
  // still open.
  std::filesystem::remove_all(path_, ignored);
}

std::wstring TempDir::Prefix() const { return FromUtf8(path_) + L"\\"; }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

unsigned FileMode(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A missing path, or one whose status cannot be read, gives 0.
  if (error || !std::filesystem::exists(status)) return 0;
  // Only the permission bits are kept, for example 0644 for a file readable by all and writable by
  // its owner.
  return static_cast<unsigned>(status.permissions() & std::filesystem::perms::mask);
}

}  // namespace tombal::testing
