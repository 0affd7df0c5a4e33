/*
 * Exercises the file operations of LinuxPlatform against a real temporary folder. Paths go in as
 * wide strings built from the folder's prefix, often with backslashes. The effect is checked with
 * std::filesystem and the helper readers on the UTF-8 path. Output files come from
 * CreateForWriting in one of three kinds, and every test calls Commit before looking at the
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/linux/LinuxPlatform.h"
#include "platform/OsPath.h"
#include "platform/TemporaryFileName.h"
#include "platform/TextConversion.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::IsFolder;
using testing::IsRegularFile;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class LinuxPlatformFilesTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so dir and platform are never shared between tests.
  TempDir dir;
  LinuxPlatform platform;
};

TEST_F(LinuxPlatformFilesTest, BackslashPathReachesTheFileBelow) {
  std::filesystem::create_directories(dir.Join("Update/Logs"));
  // The backslashes in the wide path must reach the nested folder made above, so they are taken as
  // separators.
  auto output = platform.CreateForWriting(dir.Prefix() + L"Update\\Logs\\a.log", OutputFile::Kind::Direct);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("logged"));
  ASSERT_TRUE(output->Commit());
  EXPECT_EQ(ReadFileBytes(dir.Join("Update/Logs/a.log")), "logged");
}

TEST_F(LinuxPlatformFilesTest, NameBeyondLatin1RoundTrips) {
  const std::wstring name = L"Daten f\u00FCr \u03A9 \u65E5.txt";
  auto output = platform.CreateForWriting(dir.Prefix() + name, OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("content"));
  ASSERT_TRUE(output->Commit());

  // On disk the name is stored as its UTF-8 bytes, while reading and PathExists take the same wide
  // name back.
  EXPECT_TRUE(IsRegularFile(dir.Join("Daten f\xC3\xBCr \xCE\xA9 \xE6\x97\xA5.txt")));
  auto input = platform.OpenForReading(dir.Prefix() + name);
  ASSERT_TRUE(input);
  char buffer[16];
  // The 16-byte buffer is larger than the seven bytes written, so a single Read must return all of
  // them.
  EXPECT_EQ(std::string(buffer, input->Read(buffer, sizeof buffer)), "content");
  EXPECT_TRUE(platform.PathExists(dir.Prefix() + name));
}

TEST_F(LinuxPlatformFilesTest, FolderIsNotAFileToRead) {
  std::filesystem::create_directory(dir.Join("folder"));
  // A folder exists but is not opened for reading; nullptr stands for this case as well as for a
  // missing file.
  EXPECT_EQ(platform.OpenForReading(dir.Prefix() + L"folder"), nullptr);
  EXPECT_TRUE(platform.PathExists(dir.Prefix() + L"folder"));
}

TEST_F(LinuxPlatformFilesTest, MissingFileCannotBeRead) {
  EXPECT_EQ(platform.OpenForReading(dir.Prefix() + L"missing"), nullptr);
  EXPECT_FALSE(platform.PathExists(dir.Prefix() + L"missing"));
}

TEST_F(LinuxPlatformFilesTest, DeletingAFileNeverDeletesAFolder) {
  std::filesystem::create_directory(dir.Join("empty"));
  // Gives false and keeps the folder, even though it is empty.
  EXPECT_FALSE(platform.DeleteFile(dir.Prefix() + L"empty"));
  EXPECT_TRUE(IsFolder(dir.Join("empty")));
}

TEST_F(LinuxPlatformFilesTest, DeleteFileRemovesAFile) {
  WriteFileBytes(dir.Join("file"), "x");
  EXPECT_TRUE(platform.DeleteFile(dir.Prefix() + L"file"));
  EXPECT_FALSE(std::filesystem::exists(dir.Join("file")));
}

TEST_F(LinuxPlatformFilesTest, RemoveFolderOnlyWhenEmpty) {
  std::filesystem::create_directories(dir.Join("full/inner"));
  std::filesystem::create_directory(dir.Join("empty"));
  // A folder with content is not removed at all; only the empty one is.
  EXPECT_FALSE(platform.RemoveFolder(dir.Prefix() + L"full"));
  EXPECT_TRUE(IsFolder(dir.Join("full/inner")));
  EXPECT_TRUE(platform.RemoveFolder(dir.Prefix() + L"empty"));
  EXPECT_FALSE(std::filesystem::exists(dir.Join("empty")));
}

struct MakeFolderCase {
  const char* name;
  std::wstring relative;
  MakeFolderResult result;
  bool folderAfterwards;
};

void PrintTo(const MakeFolderCase& c, std::ostream* os) { *os << c.name; }

// ParentMissing shows that MakeFolder does not create missing parents. BelowAFile shows that a
// file in the path makes the call fail. AlreadyExists relies on the Update folder that each run
// makes before the call.
const MakeFolderCase kMakeFolderCases[] = {
    {"Created", L"Update\\Undo", MakeFolderResult::Created, true},
    {"AlreadyExists", L"Update", MakeFolderResult::AlreadyExists, true},
    {"ParentMissing", L"Missing\\Undo", MakeFolderResult::Failed, false},
    {"BelowAFile", L"file\\Undo", MakeFolderResult::Failed, false},
};

class MakeFolderTest : public LinuxPlatformFilesTest, public ::testing::WithParamInterface<MakeFolderCase> {};

TEST_P(MakeFolderTest, TellsWhatHappened) {
  std::filesystem::create_directory(dir.Join("Update"));
  WriteFileBytes(dir.Join("file"), "x");

  EXPECT_EQ(platform.MakeFolder(dir.Prefix() + GetParam().relative), GetParam().result);

  // ToOsPath turns the backslashes of the relative path into slashes, so the result can be checked
  // with std::filesystem.
  EXPECT_EQ(IsFolder(dir.Join(ToOsPath(GetParam().relative))), GetParam().folderAfterwards);
}

INSTANTIATE_TEST_SUITE_P(Folders, MakeFolderTest, ::testing::ValuesIn(kMakeFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinuxPlatformFilesTest, ListingNamesFilesAndFoldersOnly) {
  std::filesystem::create_directory(dir.Join("sub"));
  WriteFileBytes(dir.Join("a.txt"), "a");
  // The link points at a real folder, so it would pass a check that follows links.
  std::filesystem::create_symlink(dir.Join("sub"), dir.Join("link"));

  auto entries = platform.ListFolder(dir.Prefix());
  // Listing order is not relied on, so the entries are sorted by name before checking.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, L"a.txt");
  EXPECT_FALSE(entries[0].isFolder);
  // A link is never walked into as a folder.
  EXPECT_EQ(entries[1].name, L"link");
  EXPECT_FALSE(entries[1].isFolder);
  EXPECT_EQ(entries[2].name, L"sub");
  EXPECT_TRUE(entries[2].isFolder);
  // A missing folder lists as empty rather than failing.
  EXPECT_TRUE(platform.ListFolder(dir.Prefix() + L"missing").empty());
}

TEST_F(LinuxPlatformFilesTest, SyncingAFolderNeedsTheFolder) {
  EXPECT_TRUE(platform.SyncFolder(dir.Prefix()));
  EXPECT_FALSE(platform.SyncFolder(dir.Prefix() + L"missing"));
  WriteFileBytes(dir.Join("file"), "x");
  // Syncing needs an existing folder; both a missing path and a regular file give false.
  EXPECT_FALSE(platform.SyncFolder(dir.Prefix() + L"file"));
}

TEST_F(LinuxPlatformFilesTest, AppendingAddsToTheEndAndCreatesTheFile) {
  for (const char* record : {"one\r\n", "two\r\n"}) {
    // Each round opens a new output of kind Append. The first creates the file and the second adds
    // its record after the first.
    auto output = platform.CreateForWriting(dir.Prefix() + L"journal", OutputFile::Kind::Append);
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->Write(record));
    ASSERT_TRUE(output->Commit());
  }
  EXPECT_EQ(ReadFileBytes(dir.Join("journal")), "one\r\ntwo\r\n");
}

TEST_F(LinuxPlatformFilesTest, ReplacementIsWrittenUnderOurTemporaryName) {
  auto output = platform.CreateForWriting(dir.Prefix() + L"target", OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("new"));
  // Before Commit the folder holds only the temporary file, and the target name does not exist
  // yet.
  const auto during = platform.ListFolder(dir.Prefix());
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(IsTemporaryFileName(during[0].name));
  ASSERT_TRUE(output->Commit());
  // After Commit the temporary file is gone and only the target remains, under its own name.
  const auto after = platform.ListFolder(dir.Prefix());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].name, L"target");
}

}  // namespace
}  // namespace tombal
