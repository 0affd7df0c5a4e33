/*
 * Tests OutputFile of kind ReplaceWhenComplete. Written bytes reach the target path only on
 * Commit, and a file dropped without Commit leaves the old content and no stray files. After a
 * commit, the target's mode is the old file's mode, the one given to SetMode, or 0644 for a new
 * file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/FileStreams.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FileMode;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class ReplaceWhenCompleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(target, "old content");
    // 0750 differs from the 0644 default, so a kept mode can be told apart from a fresh one.
    chmod(target.c_str(), 0750);
  }

  TempDir dir;
  const std::string target = dir.Join("target");
};

TEST_F(ReplaceWhenCompleteTest, UncommittedFileIsDiscarded) {
  {
    auto file = OutputFile::Create(target, OutputFile::Kind::ReplaceWhenComplete);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new content, never finished"));
    // Even flushed bytes must not reach the target before Commit.
    ASSERT_TRUE(file->Flush());
    EXPECT_EQ(ReadFileBytes(target), "old content");
  }
  EXPECT_EQ(ReadFileBytes(target), "old content");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"target"});
}

TEST_F(ReplaceWhenCompleteTest, CommitReplacesAndKeepsTheOldMode) {
  auto file = OutputFile::Create(target, OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new content"));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFileBytes(target), "new content");
  EXPECT_EQ(FileMode(target), 0750u);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"target"});
}

TEST_F(ReplaceWhenCompleteTest, ModeSetForTheNewFile) {
  auto file = OutputFile::Create(target, OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(file);
  // SetMode overrides the old file's 0750.
  file->SetMode(0700);
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(FileMode(target), 0700u);
}

TEST(OutputFileTest, NewReplacementGets0644) {
  TempDir dir;
  auto file = OutputFile::Create(dir.Join("new"), OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(file);
  // Committing with no writes still creates the file.
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(FileMode(dir.Join("new")), 0644u);
}

}  // namespace
}  // namespace tombal
