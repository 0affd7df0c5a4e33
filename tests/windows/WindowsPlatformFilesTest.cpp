// The Windows platform's files and folders against the real system calls
// (under Wine here), with names that have no 8-bit form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/windows/WindowsPlatform.h"
#include "tests/windows/WindowsTestSupport.h"

namespace tombal {
namespace {

using testing::ReadBytes;
using testing::WideTempDir;
using testing::WriteBytes;

// Cyrillic letters with no Latin-1 form, so any 8-bit conversion of the path would lose them.
const std::wstring kFolderName = L"\u0414\u0430\u043D\u043D\u044B\u0435";              // Cyrillic
const std::wstring kFileName = L"\u03A9\u03BC\u03AD\u03B3\u03B1 \u65E5\u672C.txt";  // Greek, CJK

// Gives the bare names in a folder as a set, so comparisons ignore listing order.
std::set<std::wstring> NamesIn(const std::filesystem::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
  return names;
}

// The fixture does not create folder; each test calls MakeFolder itself, or relies on
// WindowsReplaceTest's SetUp.
class WindowsFilesTest : public ::testing::Test {
 protected:
  WideTempDir dir;
  WindowsPlatform platform;
  const std::wstring folder = dir.Prefix() + kFolderName;
  const std::wstring file = folder + L"\\" + kFileName;
};

// The names reach the disk unchanged: no 8-bit form is ever made of them.
TEST_F(WindowsFilesTest, FoldersAndFilesKeepNamesBeyondLatin1) {
  EXPECT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
  // A second call on the same path reports AlreadyExists rather than Failed.
  EXPECT_EQ(platform.MakeFolder(folder), MakeFolderResult::AlreadyExists);
  // Direct writes straight into the named file, yet Commit is still called to finish it.
  auto output = platform.CreateForWriting(file, OutputFile::Kind::Direct);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("line\r\n"));
  ASSERT_TRUE(output->Commit());

  // Only the new folder sits in the temporary folder, under its full Cyrillic name.
  EXPECT_EQ(NamesIn(dir.Prefix()), std::set<std::wstring>{kFolderName});
  EXPECT_EQ(NamesIn(folder), std::set<std::wstring>{kFileName});
  auto input = platform.OpenForReading(file);
  ASSERT_TRUE(input);
  // "line\r\n" is six bytes, and no newline conversion is expected.
  EXPECT_EQ(input->Size(), 6);
  char buffer[16];
  // Read returns the number of bytes it got, which here becomes the string's length.
  EXPECT_EQ(std::string(buffer, input->Read(buffer, sizeof buffer)), "line\r\n");
}

// The package reader seeks in a package and knows it unchanged by its time.
TEST_F(WindowsFilesTest, ReadingFromAnOffsetAndTheTimeOfTheLastChange) {
  ASSERT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
  WriteBytes(file, "0123456789");
  // The current time in nanoseconds since the epoch, the same unit ModificationTime is compared
  // in.
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  auto input = platform.OpenForReading(file);
  ASSERT_TRUE(input);
  // The file was just written, so its change time must be within 60 s of now; 60 * 10^9 ns is that
  // minute.
  EXPECT_LT(std::abs(input->ModificationTime() - now), std::int64_t{60} * 1000000000);
  // After Seek(7) on "0123456789", only three bytes are left, so Read fills 3 of the 8.
  ASSERT_TRUE(input->Seek(7));
  char buffer[8];
  EXPECT_EQ(std::string(buffer, input->Read(buffer, sizeof buffer)), "789");
}

TEST_F(WindowsFilesTest, MissingParentFolderFailsFolderCreation) {
  // MakeFolder does not create missing parents, and the failed call leaves no partial folder
  // behind.
  EXPECT_EQ(platform.MakeFolder(folder + L"\\inner"), MakeFolderResult::Failed);
  EXPECT_FALSE(platform.PathExists(folder));
}

TEST_F(WindowsFilesTest, ExistenceTestsTellFilesFoldersAndNothingApart) {
  ASSERT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
  WriteBytes(file, "x");
  for (const std::wstring& path : {folder, file}) {
    SCOPED_TRACE(std::filesystem::path(path).string());
    EXPECT_TRUE(platform.PathExists(path));
    EXPECT_TRUE(platform.PathFound(path));
  }
  EXPECT_FALSE(platform.PathExists(folder + L"\\missing"));
  EXPECT_FALSE(platform.PathFound(folder + L"\\missing"));
  // Only a file can be opened: a folder counts as no file.
  EXPECT_TRUE(platform.OpenForReading(file));
  // OpenForReading gives nothing for a folder, even though both existence checks accept it.
  EXPECT_FALSE(platform.OpenForReading(folder));
}

// _access and FindFirstFileW differ where a name is a pattern, which is why
// each step uses the one its operation names.
TEST_F(WindowsFilesTest, SearchTakesTheNameAsAPattern) {
  ASSERT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
  WriteBytes(file, "x");
  // "*.txt" matches the one file when taken as a pattern, but no file has that literal name.
  EXPECT_TRUE(platform.PathFound(folder + L"\\*.txt"));
  EXPECT_FALSE(platform.PathExists(folder + L"\\*.txt"));
  EXPECT_FALSE(platform.PathFound(folder + L"\\*.dat"));
  // A trailing backslash still names the folder for PathExists, while the search finds nothing for
  // it.
  EXPECT_TRUE(platform.PathExists(folder + L"\\"));
  EXPECT_FALSE(platform.PathFound(folder + L"\\"));
}

TEST_F(WindowsFilesTest, DeleteTakesFilesOnlyAndRemoveEmptyFoldersOnly) {
  ASSERT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
  WriteBytes(file, "x");
  // DeleteFile refuses a folder, and RemoveFolder refuses one that still holds a file.
  EXPECT_FALSE(platform.DeleteFile(folder));
  EXPECT_FALSE(platform.RemoveFolder(folder));
  EXPECT_TRUE(platform.DeleteFile(file));
  // Deleting the same file twice fails the second time.
  EXPECT_FALSE(platform.DeleteFile(file));
  EXPECT_TRUE(platform.RemoveFolder(folder));
  EXPECT_FALSE(platform.PathExists(folder));
  // Removing a folder that is already gone also fails.
  EXPECT_FALSE(platform.RemoveFolder(folder));
}

TEST_F(WindowsFilesTest, RenameReplacesAnExistingFile) {
  const std::wstring partial = dir.Prefix() + kFileName + L".tmp";
  WriteBytes(partial, "complete package");
  WriteBytes(dir.Prefix() + kFileName, "older package");
  // The rename overwrites the existing target in one step and leaves only the target name.
  EXPECT_TRUE(platform.RenameFile(partial, dir.Prefix() + kFileName));
  EXPECT_EQ(ReadBytes(dir.Prefix() + kFileName), "complete package");
  EXPECT_EQ(NamesIn(dir.Prefix()), std::set<std::wstring>{kFileName});
  // The source is gone after the first rename, so a second rename fails.
  EXPECT_FALSE(platform.RenameFile(partial, dir.Prefix() + kFileName));
}

TEST_F(WindowsFilesTest, FreeSpaceOfAFolderAndNoneOfAMissingOne) {
  // FreeSpace gives an optional; a folder that exists must report more than zero bytes.
  const auto space = platform.FreeSpace(dir.Prefix());
  ASSERT_TRUE(space);
  EXPECT_GT(*space, 0u);
  // A path below a missing folder gives no value rather than zero.
  EXPECT_FALSE(platform.FreeSpace(folder + L"\\missing\\"));
}

class WindowsReplaceTest : public WindowsFilesTest {
 protected:
  // Every replace test starts with the folder in place and the target holding "old content".
  void SetUp() override {
    ASSERT_EQ(platform.MakeFolder(folder), MakeFolderResult::Created);
    WriteBytes(file, "old content");
  }
};

// Until the commit the new content lives in a file of its own beside the target.
TEST_F(WindowsReplaceTest, CommitReplacesTheTargetWithTheCompleteFile) {
  auto output = platform.CreateForWriting(file, OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("new content"));
  // Even after Flush, the target still holds the old content, and the new bytes sit in a second
  // file.
  ASSERT_TRUE(output->Flush());
  EXPECT_EQ(ReadBytes(file), "old content");
  const auto names = NamesIn(folder);
  ASSERT_EQ(names.size(), 2u);
  // The set is sorted by code unit, so the '.' (0x2E) of the work file sorts before the Greek
  // capital omega (0x03A9) that begins the target's name.
  EXPECT_TRUE(names.begin()->starts_with(L".tombal-")) << "the left-over sweep knows this name";
  // The mode is set before the commit; the test then checks only that the commit succeeds and the
  // content is right.
  output->SetMode(0755);
  ASSERT_TRUE(output->Commit());
  EXPECT_EQ(ReadBytes(file), "new content");
  // After the commit, the work file is gone and only the target remains.
  EXPECT_EQ(NamesIn(folder), std::set<std::wstring>{kFileName});
}

TEST_F(WindowsReplaceTest, UncommittedReplacementLeavesTheTargetAndNoTrace) {
  {
    auto output = platform.CreateForWriting(file, OutputFile::Kind::ReplaceWhenComplete);
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->Write("never finished"));
  }
  EXPECT_EQ(ReadBytes(file), "old content");
  EXPECT_EQ(NamesIn(folder), std::set<std::wstring>{kFileName});
}

// A file held open without delete sharing cannot be replaced on Windows; the
// commit then fails and the target stays whole.
TEST_F(WindowsReplaceTest, TargetHeldOpenStaysUnchangedWhenTheCommitFails) {
  // The reader keeps the target open for the whole commit attempt.
  auto reader = platform.OpenForReading(file);
  ASSERT_TRUE(reader);
  auto output = platform.CreateForWriting(file, OutputFile::Kind::ReplaceWhenComplete);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write("new content"));
  EXPECT_FALSE(output->Commit());
  // Both handles are released before checking, so the old file can be read and the folder listed
  // freely.
  output.reset();
  reader.reset();
  EXPECT_EQ(ReadBytes(file), "old content");
  EXPECT_EQ(NamesIn(folder), std::set<std::wstring>{kFileName});
}

TEST_F(WindowsReplaceTest, NoFileIsMadeWhereTheTargetCannotBe) {
  // Neither kind of output opens on a folder or below a missing folder.
  EXPECT_FALSE(platform.CreateForWriting(folder, OutputFile::Kind::ReplaceWhenComplete));
  EXPECT_FALSE(platform.CreateForWriting(folder, OutputFile::Kind::Direct));
  EXPECT_FALSE(platform.CreateForWriting(folder + L"\\missing\\x.txt", OutputFile::Kind::ReplaceWhenComplete));
  EXPECT_FALSE(platform.CreateForWriting(folder + L"\\missing\\x.txt", OutputFile::Kind::Direct));
  // None of the failed attempts leaves a work file behind.
  EXPECT_EQ(NamesIn(folder), std::set<std::wstring>{kFileName});
}

}  // namespace
}  // namespace tombal
