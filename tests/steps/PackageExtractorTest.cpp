/*
 * Tests ExtractFromPackage, which copies one named entry of a ZIP package to a target file. The
 * fake platform records every wait and the log records every retry. The fixture zips a staging
 * tree with Info-ZIP; some tests use it and others build their own package. Failed attempts are
 * retried, each after one wait and one "Retry extractZippedFile" line, up to a limit that package
 * and target failures share. The target is either replaced whole or left as it was, with no
 * leftover file beside it.
 */
#include "steps/PackageExtractor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>

#include "platform/TextConversion.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// One such line follows every wait, so the expected log body is this line repeated once per wait.
const std::string kRetryLine = "Retry extractZippedFile\r\n";

// Reads width bytes from at as an unsigned little-endian number, taking the highest byte first:
// bytes 50 4B 03 04 give 0x04034b50. Width is at most 4, and at + width must stay inside bytes.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

class PackageExtractorTest : public ::testing::Test {
 protected:
  // Every test starts with the same package (a nested entry, an empty entry and a top-level
  // script, zipped recursively from inside staging) and an empty target folder.
  void SetUp() override {
    PutFile(Staged("user/maps/town.dat"), "new town data\n");
    PutFile(Staged("user/empty.dat"), "");
    PutFile(Staged("update_script.vmq"), "<update_script>\n");
    RunCommand("cd " + ShellQuoted(dir.Join("staging")) + " && zip -q -r " + ShellQuoted(package) + " .");
    PutFolder(dir.Join("target"));
  }

  std::string Staged(const std::string& relative) const { return dir.Join("staging/" + relative); }
  static std::wstring Wide(const std::string& path) { return FromUtf8(path); }
  // The engine's form of a path: below the temporary folder with backslashes.
  std::wstring EnginePath(const std::string& relative) const { return dir.Prefix() + Wide(relative); }

  int Extract(const std::string& packagePath, const std::wstring& entry, const std::string& target) {
    return ExtractFromPackage(platform, logFile.log(), Wide(packagePath), entry, Wide(target));
  }

  TempDir dir;
  // The blank in the file name checks that the package path is passed on as one path.
  std::string package = dir.Join("update 12.zip");
  StepPlatform platform;
  LogFile logFile{dir.Join("update.log")};
};

// Engine-form paths with backslashes, for package and target alike, succeed on the first attempt:
// no wait and nothing logged.
TEST_F(PackageExtractorTest, BackslashNameFindsTheEntryWithoutRetries) {
  const std::string target = dir.Join("target/town.dat");
  EXPECT_EQ(ExtractFromPackage(platform, logFile.log(), EnginePath("update 12.zip"), L"user\\maps\\town.dat",
                               EnginePath("target\\town.dat")),
            ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), "new town data\n");
  EXPECT_TRUE(platform.waits.empty());
  EXPECT_EQ(logFile.Body(), "");
}

struct FailureCase {
  const char* name;
  const char* package;  // below the temporary folder
  const wchar_t* entry;
  const char* target;
  int result;
  int waits;  // one retry line after each wait
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ExtractionFailure : public PackageExtractorTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever fails, the call returns only after all its retries and creates no target file.
TEST_P(ExtractionFailure, GivesUpAfterItsAttemptsAndLeavesNoTarget) {
  const FailureCase& c = GetParam();
  const std::string target = dir.Join(c.target);
  EXPECT_EQ(Extract(dir.Join(c.package), c.entry, target), c.result);
  EXPECT_EQ(platform.waits, Waits(c.waits));
  EXPECT_EQ(logFile.Body(), Repeated(kRetryLine, c.waits));
  EXPECT_FALSE(std::filesystem::exists(target));
}

// A missing package, a file that is not a ZIP, or a name that differs from the entry (even in
// letter case) costs 14 waits; a missing target folder costs 15 and gives a different result. With
// both missing, the package failure is reported after 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionFailure,
    ::testing::Values(
        FailureCase{"NameDiffersInCase", "update 12.zip", L"User\\maps\\town.dat", "target/town.dat", 1, 14},
        FailureCase{"EntryMissing", "update 12.zip", L"user\\maps\\village.dat", "target/town.dat", 1, 14},
        FailureCase{"PackageMissing", "missing.zip", L"user\\maps\\town.dat", "target/town.dat", 1, 14},
        FailureCase{"NotAPackage", "update.log", L"user\\maps\\town.dat", "target/town.dat", 1, 14},
        FailureCase{"TargetFolderMissing", "update 12.zip", L"user\\maps\\town.dat", "nowhere/town.dat", 2, 15},
        FailureCase{"PackageAndTargetFolderMissing", "missing.zip", L"user\\maps\\town.dat", "nowhere/town.dat", 1,
                    14}),
    [](const auto& info) { return std::string(info.param.name); });

// Both kinds of failure count against one limit.
TEST_F(PackageExtractorTest, PackageAppearingLateSharesTheLimitWithTheTarget) {
  const std::string late = dir.Join("late.zip");
  // Called after each wait with the count so far. The package appears after the 10th wait, then
  // the target still cannot be created, and the total stays 15 rather than 10 plus 15.
  platform.afterWait = [&](std::size_t waits) {
    if (waits == 10) std::filesystem::copy_file(package, late);
  };
  EXPECT_EQ(Extract(late, L"user\\maps\\town.dat", dir.Join("nowhere/town.dat")), ExtractTargetNotWritten);
  EXPECT_EQ(platform.waits, Waits(15));
  EXPECT_EQ(logFile.Body(), Repeated(kRetryLine, 15));
}

TEST_F(PackageExtractorTest, PackageAppearingLateIsRead) {
  const std::string late = dir.Join("late.zip");
  // The package appears after the 3rd wait and is read on the next attempt, so exactly 3 waits and
  // 3 retry lines.
  platform.afterWait = [&](std::size_t waits) {
    if (waits == 3) std::filesystem::copy_file(package, late);
  };
  EXPECT_EQ(Extract(late, L"update_script.vmq", dir.Join("target/update_script.vmq")), ExtractOk);
  EXPECT_EQ(ReadFileBytes(dir.Join("target/update_script.vmq")), "<update_script>\n");
  EXPECT_EQ(platform.waits, Waits(3));
  EXPECT_EQ(logFile.Body(), Repeated(kRetryLine, 3));
}

struct OverwriteCase {
  const char* name;
  const wchar_t* entry;
  const char* expected;
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

class ExtractionOverwrite : public PackageExtractorTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ExtractionOverwrite, ReplacesTheWholeOldFile) {
  const std::string target = dir.Join("target/old.dat");
  // 100000 bytes is far longer than either entry, so any tail left over from the old content would
  // show.
  PutFile(target, std::string(100000, 'x'));
  EXPECT_EQ(Extract(package, GetParam().entry, target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), GetParam().expected);
  EXPECT_EQ(std::filesystem::directory_iterator(dir.Join("target"))->path().filename(), "old.dat")
      << "no temporary file is left beside the target";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractionOverwrite,
                         ::testing::Values(OverwriteCase{"ShorterEntry", L"user\\maps\\town.dat", "new town data\n"},
                                           OverwriteCase{"EmptyEntry", L"user\\empty.dat", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry of zero bytes still creates a regular file.
TEST_F(PackageExtractorTest, EmptyEntryMakesAnEmptyFile) {
  const std::string target = dir.Join("target/empty.dat");
  EXPECT_EQ(Extract(package, L"user\\empty.dat", target), ExtractOk);
  EXPECT_TRUE(IsRegularFile(target));
  EXPECT_EQ(ReadFileBytes(target), "");
}

// The package's path is part of a URL-like location; characters that mean
// something there must still name the file.
TEST_F(PackageExtractorTest, PackagePathWithUrlCharacters) {
  // '#', '%', blanks, "%41" and a UTF-8 ü in folder and file names must reach the file system
  // literally, neither read as URL syntax nor percent-decoded.
  const std::string odd = dir.Join("pkg #1 100% f\xC3\xBCr/update#2 %41.zip");
  PutFolder(dir.Join("pkg #1 100% f\xC3\xBCr"));
  std::filesystem::copy_file(package, odd);
  const std::string target = dir.Join("target/t\xC3\xBCr #1.dat");
  EXPECT_EQ(Extract(odd, L"user\\maps\\town.dat", target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), "new town data\n");
  EXPECT_TRUE(platform.waits.empty());
}

// Damaged data must not replace a good file: a checksum error (stored entry)
// or an inflate error (deflated entry) found in the middle of the copy.
class DamagedEntry : public PackageExtractorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedEntry, LeavesTheOldTargetAsItWas) {
  std::string text;
  // Builds at least 400000 bytes of varied lines, so even the deflated entry is large enough for
  // the damage to land well inside it.
  for (int line = 0; text.size() < 400000; ++line) text += "line " + std::to_string(line * 7919 % 100003) + " of the map\n";
  PutFile(dir.Join("damaged/user/big.dat"), text);
  const std::string damaged = dir.Join("damaged.zip");
  // GetParam() is zip's level option: -0 stores the entry, -6 deflates it.
  RunCommand("cd " + ShellQuoted(dir.Join("damaged")) + " && zip -q " + GetParam() + " " + ShellQuoted(damaged) +
             " user/big.dat");
  std::string bytes = ReadFileBytes(damaged);
  // The package must begin with a ZIP local file header. Its fixed part is 30 bytes, followed by
  // the name (length at offset 26) and the extra field (length at offset 28), then the data; the
  // compressed size sits at offset 18.
  ASSERT_EQ(ReadLittleEndian(bytes, 0, 4), 0x04034b50u);
  const std::size_t dataStart = 30 + ReadLittleEndian(bytes, 26, 2) + ReadLittleEndian(bytes, 28, 2);
  const std::size_t compressedSize = ReadLittleEndian(bytes, 18, 4);
  ASSERT_GT(compressedSize, 4096u);
  // XOR with 0x5A changes 8 bytes from the middle of the data on; for example, a compressed size
  // of 10000 damages bytes 5000 to 5007 after dataStart.
  for (std::size_t i = dataStart + compressedSize / 2; i < dataStart + compressedSize / 2 + 8; ++i) bytes[i] ^= 0x5A;
  WriteFileBytes(damaged, bytes);

  const std::string target = dir.Join("target/big.dat");
  // Both the old content and the mode 0640 must survive the failed extraction.
  PutFile(target, "the good old map\n", 0640);
  EXPECT_EQ(Extract(damaged, L"user\\big.dat", target), ExtractTargetNotWritten);
  EXPECT_EQ(ReadFileBytes(target), "the good old map\n");
  EXPECT_EQ(FileMode(target), 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Join("target")), {}), 1)
      << "no temporary file is left beside the target";
}

// The test name comes from the option's digit: "-0" gives Stored, "-6" Deflated.
INSTANTIATE_TEST_SUITE_P(Methods, DamagedEntry, ::testing::Values("-0", "-6"),
                         [](const auto& info) { return std::string(info.param[1] == '0' ? "Stored" : "Deflated"); });

TEST_F(PackageExtractorTest, FullDiskLeavesTheOldTarget) {
  const std::string target = dir.Join("target/town.dat");
  PutFile(target, "old town\n");
  // The fake platform reports a full disk when the target is written; the old content must remain.
  platform.FillDiskWhenWriting(Wide(target));
  EXPECT_EQ(Extract(package, L"user\\maps\\town.dat", target), ExtractTargetNotWritten);
  EXPECT_EQ(ReadFileBytes(target), "old town\n");
}

struct ModeCase {
  const char* name;
  const char* entryAttributes;  // Python: (create_system, external_attr); empty: Info-ZIP with this file mode
  unsigned stagedMode;
  unsigned oldTargetMode;  // 0: no old target
  unsigned expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class EntryMode : public PackageExtractorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EntryMode, DecidesTheTargetMode) {
  const ModeCase& c = GetParam();
  const std::string modal = dir.Join("modal.zip");
  // An empty entryAttributes picks Info-ZIP, which records the staged file's mode; otherwise
  // Python sets creator and attributes directly and deflates the entry.
  if (*c.entryAttributes == 0) {
    PutFile(dir.Join("modal/system/run.sh"), "#!/bin/sh\n", c.stagedMode);
    RunCommand("cd " + ShellQuoted(dir.Join("modal")) + " && zip -q " + ShellQuoted(modal) + " system/run.sh");
  } else {
    const std::string script = "import zipfile\n"
                               "info = zipfile.ZipInfo('system/run.sh')\n"
                               "info.create_system, info.external_attr = " +
                               std::string(c.entryAttributes) +
                               "\n"
                               "with zipfile.ZipFile('" + modal + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    z.writestr(info, '#!/bin/sh\\n')\n";
    PutFile(dir.Join("make.py"), script);
    RunCommand("python3 " + ShellQuoted(dir.Join("make.py")));
  }
  const std::string target = dir.Join("target/run.sh");
  if (c.oldTargetMode != 0) PutFile(target, "old\n", c.oldTargetMode);
  ASSERT_EQ(Extract(modal, L"system\\run.sh", target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), "#!/bin/sh\n");
  EXPECT_EQ(FileMode(target), c.expected);
}

// A Unix entry's mode replaces the old target's. A DOS entry (creator 0), or a Unix entry with no
// bits at all, keeps the old mode, and a new file from a DOS entry gets 0644. 0o106755 adds set-id
// bits to a regular 0755 file, and these are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryMode,
    ::testing::Values(ModeCase{"UnixEntryNewFile", "", 0755, 0, 0755},
                      ModeCase{"UnixEntryOverOtherMode", "", 0640, 0600, 0640},
                      ModeCase{"UnixEntryOverExecutable", "", 0644, 0755, 0644},
                      ModeCase{"DosEntryKeepsTheOldMode", "0, 0x20", 0, 0600, 0600},
                      ModeCase{"DosEntryNewFile", "0, 0x20", 0, 0, 0644},
                      ModeCase{"UnixEntryWithoutPermissions", "3, 0", 0, 0600, 0600},
                      ModeCase{"SetIdBitsAreDropped", "3, 0o106755 << 16", 0, 0, 0755}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry is streamed: extracting 128 MiB must not grow the process by
// anything near that.
TEST_F(PackageExtractorTest, LargeEntryIsStreamed) {
  constexpr long kEntryBytes = 128L << 20;
  const std::string large = dir.Join("large.zip");
  // Info-ZIP reading standard input stores the entry under the name "-", which is the name
  // extracted below.
  RunCommand("head -c " + std::to_string(kEntryBytes) + " /dev/zero | zip -q " + ShellQuoted(large) + " -");
  const std::string target = dir.Join("target/large.bin");
  // ru_maxrss is the peak resident size so far, so the difference is how far this extraction
  // raised the peak; on Linux it is in KiB, which makes the limit 16 MiB against a 128 MiB entry.
  struct rusage before {}, after {};
  getrusage(RUSAGE_SELF, &before);
  ASSERT_EQ(Extract(large, L"-", target), ExtractOk);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(static_cast<long>(std::filesystem::file_size(target)), kEntryBytes);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16L * 1024) << "peak resident size grew by KiB";
}

}  // namespace
}  // namespace tombal::testing
