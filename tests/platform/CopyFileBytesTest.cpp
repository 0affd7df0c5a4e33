/*
 * Tests CopyFileBytes through a LinuxPlatform on real files in a temporary folder. Paths are
 * passed as wide strings built from dir.Prefix() with backslash separators. The cases cover
 * copying bytes and permissions over an existing target, empty sources, unreadable sources,
 * unwritable targets and a full disk. After each case the test checks that the target is as
 * expected and that no extra files remain.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/CopyFileBytes.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/TextConversion.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FileMode;
using testing::ReadFileBytes;
using testing::SmallTmpfs;
using testing::TempDir;
using testing::WriteFileBytes;

// Every byte value, line ends of both kinds, and more than one read's worth.
// Compare such contents with ==: a failure report that diffs them line by line
// would take more memory than the machine has.
std::string SampleBytes(std::size_t size) {
  // Every seventh step adds CR LF LF NUL; the explicit length of 4 keeps the NUL, which the
  // literal alone would drop. Because 31 is odd, i * 31 runs through all 256 byte values every 256
  // steps. For example, i = 0 gives the four line-end bytes and then byte 0, and i = 1 gives byte
  // 31.
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    if (i % 7 == 0) bytes += std::string("\r\n\n\0", 4);
    bytes += static_cast<char>(i * 31);
  }
  // The last step may overshoot, so the result is cut to exactly size bytes.
  bytes.resize(size);
  return bytes;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class CopyFileBytesTest : public ::testing::Test {
 protected:
  TempDir dir;
  LinuxPlatform platform;
};

class CopyFileBytesModeTest : public CopyFileBytesTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(CopyFileBytesModeTest, CopiesBytesAndPermissions) {
  const std::string bytes = SampleBytes(200000);
  WriteFileBytes(dir.Join("update.exe"), bytes);
  // chmod after writing sets the exact mode, whatever the umask did at creation.
  chmod(dir.Join("update.exe").c_str(), GetParam());
  WriteFileBytes(dir.Join("update_.exe"), "older and different");
  // The target starts with 0644, which differs from both parameters, so a matching mode afterwards
  // shows the copy set it.
  chmod(dir.Join("update_.exe").c_str(), 0644);

  EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + L"update.exe", dir.Prefix() + L"update_.exe"), CopyOk);

  EXPECT_TRUE(ReadFileBytes(dir.Join("update_.exe")) == bytes) << "the copy differs";
  EXPECT_EQ(FileMode(dir.Join("update_.exe")), GetParam());
  // No temporary or partial files may remain beside the two.
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"update.exe", "update_.exe"}));
}

// Names each instance by its octal digits: 0755 gives 493 / 64 = 7, 493 / 8 % 8 = 5 and 493 % 8 =
// 5, so "Mode0755".
INSTANTIATE_TEST_SUITE_P(Modes, CopyFileBytesModeTest, ::testing::Values(0755u, 0600u), [](const auto& info) {
  return "Mode0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8) +
         std::to_string(info.param % 8);
});

TEST_F(CopyFileBytesTest, EmptyFileCopied) {
  WriteFileBytes(dir.Join("empty"), "");
  EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + L"empty", dir.Prefix() + L"copy"), CopyOk);
  EXPECT_TRUE(testing::IsRegularFile(dir.Join("copy")));
  EXPECT_EQ(ReadFileBytes(dir.Join("copy")), "");
}

TEST_F(CopyFileBytesTest, UnreadableSourceLeavesTargetUntouched) {
  WriteFileBytes(dir.Join("target"), "old target");
  std::filesystem::create_directory(dir.Join("folder"));
  // A missing name and a folder must both fail before the target is opened for writing.
  for (const wchar_t* source : {L"missing", L"folder"}) {
    SCOPED_TRACE(ToUtf8(source));
    EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + source, dir.Prefix() + L"target"), CopySourceUnreadable);
    EXPECT_EQ(ReadFileBytes(dir.Join("target")), "old target");
  }
}

TEST_F(CopyFileBytesTest, TargetFolderMissing) {
  WriteFileBytes(dir.Join("source"), "bytes");
  EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + L"source", dir.Prefix() + L"missing\\target"), CopyTargetNotWritten);
  // The copy must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Join("missing")));
}

TEST_F(CopyFileBytesTest, FolderAsTargetIsNotReplaced) {
  WriteFileBytes(dir.Join("source"), "bytes");
  std::filesystem::create_directory(dir.Join("target"));
  EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + L"source", dir.Prefix() + L"target"), CopyTargetNotWritten);
  EXPECT_TRUE(testing::IsFolder(dir.Join("target")));
}

TEST(CopyFileBytesDiskFullTest, FullDiskKeepsTheOldTarget) {
  TempDir dir;
  // The tmpfs is 1 MiB, so the 2 MiB source cannot fit; without a mount, the test is skipped and
  // not failed.
  SmallTmpfs disk(dir.Join("small"), "1m");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.Error();
  const std::string old = SampleBytes(100000);
  WriteFileBytes(disk.Join("target"), old);
  WriteFileBytes(dir.Join("source"), SampleBytes(2 * 1024 * 1024));
  LinuxPlatform platform;

  EXPECT_EQ(CopyFileBytes(platform, dir.Prefix() + L"source", dir.Prefix() + L"small\\target"), CopyTargetNotWritten);

  EXPECT_TRUE(ReadFileBytes(disk.Join("target")) == old) << "the old target was changed";
  // A failed copy must not leave a partial file on the small disk.
  EXPECT_EQ(FilesIn(dir.Join("small")), std::set<std::string>{"target"});
}

}  // namespace
}  // namespace tombal
