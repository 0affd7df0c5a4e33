#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tombal::testing {

// The bytes of a real package (without a comment) and where its records lie,
// so that a test can damage one field and save the result.
class ZipImage {
 public:
  // Field offsets inside the records.
  static constexpr std::size_t kEndDirectorySize = 12, kEndDirectoryOffset = 16;
  static constexpr std::size_t kDirFlags = 8, kDirMethod = 10, kDirCrc = 16, kDirCompressed = 20,
                               kDirUncompressed = 24, kDirLocalOffset = 42, kDirName = 46;
  static constexpr std::size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14, kLocalCompressed = 18,
                               kLocalUncompressed = 22, kLocalExtraLength = 28, kLocalName = 30;

  explicit ZipImage(const std::string& path);

  std::size_t EndRecord() const { return endRecord_; }
  std::size_t DirectoryStart() const { return Get(endRecord_ + kEndDirectoryOffset, 4); }
  std::size_t DirectoryRecord(const std::string& name) const { return directoryRecords_.at(name); }
  std::size_t LocalHeader(const std::string& name) const { return Get(DirectoryRecord(name) + kDirLocalOffset, 4); }

  std::uint32_t Get(std::size_t at, int width) const;
  void Put(std::size_t at, int width, std::uint32_t value);
  // The same field in the entry's directory record and its local header.
  void PutInBoth(const std::string& name, std::size_t directoryField, std::size_t localField, int width,
                 std::uint32_t value);

  std::string bytes;

 private:
  std::size_t endRecord_ = 0;
  std::map<std::string, std::size_t> directoryRecords_;
};

}  // namespace tombal::testing
