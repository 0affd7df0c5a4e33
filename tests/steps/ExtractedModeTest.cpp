// Which permission bits an extracted file gets from its entry: only a
// regular Unix file's, never write permission for group or others.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// Chooses how MakePackage builds the entry: Info-ZIP from a staged file, Info-ZIP storing a
// symbolic link (-y), or a Python script that sets the creator system and external attributes
// itself.
enum class Maker { InfoZipFile, InfoZipSymbolicLink, Python };

struct ModeCase {
  const char* name;
  Maker maker;
  unsigned stagedMode;       // Info-ZIP: mode of the staged file
  const char* pythonAttributes;  // Python: (create_system, external_attr)
  unsigned oldTargetMode;    // 0: no old target
  // The mode FileMode must report for the extracted target.
  unsigned expected;
};

// Lets gtest print a case by its name alone.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ExtractedMode : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Makes system/run.sh in the package; its data are "tool.sh" in every case,
  // as a symbolic link stores its target.
  void MakePackage(const ModeCase& c) {
    const std::string staged = dir.Join("staging/system/run.sh");
    const std::string inStaging = "cd " + ShellQuoted(dir.Join("staging")) + " && ";
    if (c.maker == Maker::InfoZipFile) {
      PutFile(staged, "tool.sh", c.stagedMode);
      // zip runs inside staging, so the stored name is system/run.sh.
      RunCommand(inStaging + "zip -q " + ShellQuoted(package) + " system/run.sh");
    } else if (c.maker == Maker::InfoZipSymbolicLink) {
      PutFolder(dir.Join("staging/system"));
      std::filesystem::create_symlink("tool.sh", staged);
      RunCommand(inStaging + "zip -q -y " + ShellQuoted(package) + " system/run.sh");
    } else {
      // pythonAttributes is pasted into a tuple assignment, so it must be two Python expressions
      // separated by a comma; a Unix mode goes in the upper 16 bits of external_attr, as ZIP does
      // for Unix creators.
      PutFile(dir.Join("make.py"), "import zipfile\n"
                                   "info = zipfile.ZipInfo('system/run.sh')\n"
                                   "info.create_system, info.external_attr = " + std::string(c.pythonAttributes) + "\n"
                                   "with zipfile.ZipFile('" + package + "', 'w') as z:\n"
                                   "    z.writestr(info, 'tool.sh')\n");
      RunCommand("python3 " + ShellQuoted(dir.Join("make.py")));
    }
  }

  TempDir dir;
  std::string package = dir.Join("modes.zip");
  StepPlatform platform;
  LogFile logFile{dir.Join("update.log")};
};

TEST_P(ExtractedMode, IsTheEntrysOnlyForARegularFile) {
  const ModeCase& c = GetParam();
  MakePackage(c);
  const std::string target = dir.Join("target/run.sh");
  // An old target exists only when a mode is given, so a case can tell a mode taken from the entry
  // from one kept from the target.
  if (c.oldTargetMode != 0) PutFile(target, "old\n", c.oldTargetMode);
  PutFolder(dir.Join("target"));
  ASSERT_EQ(ExtractFromPackage(platform, logFile.log(), FromUtf8(package), L"system\\run.sh", FromUtf8(target)),
            ExtractOk);
  // A symbolic link entry must arrive as a regular file holding the link text, never as a link.
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_TRUE(IsRegularFile(target));
  EXPECT_EQ(ReadFileBytes(target), "tool.sh");
  EXPECT_EQ(FileMode(target), c.expected);
}

// The cases pin down these rules: a Unix regular-file entry keeps its bits minus write for group
// and others (0777 gives 0755, 0602 gives 0600), even over an old 0600 target. A link, FIFO,
// folder or typeless entry, or an entry from a non-Unix creator, keeps the old target's mode here,
// and a new file gets 0644.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractedMode,
    ::testing::Values(
        ModeCase{"WritableForAllBecomes755", Maker::InfoZipFile, 0777, "", 0, 0755},
        ModeCase{"GroupWritableBecomes644", Maker::InfoZipFile, 0664, "", 0600, 0644},
        ModeCase{"OthersWriteOnlyIsDropped", Maker::InfoZipFile, 0602, "", 0, 0600},
        ModeCase{"SymbolicLinkIsAPlainNewFile", Maker::InfoZipSymbolicLink, 0, "", 0, 0644},
        ModeCase{"SymbolicLinkKeepsTheOldMode", Maker::InfoZipSymbolicLink, 0, "", 0700, 0700},
        ModeCase{"FifoEntryKeepsTheOldMode", Maker::Python, 0, "3, 0o010755 << 16", 0640, 0640},
        ModeCase{"FolderTypeKeepsTheOldMode", Maker::Python, 0, "3, 0o040755 << 16", 0640, 0640},
        ModeCase{"RegularFileWithoutTypeBitsIsNoRegularFile", Maker::Python, 0, "3, 0o755 << 16", 0, 0644},
        ModeCase{"NonUnixEntryWithUnixBits", Maker::Python, 0, "0, 0o100755 << 16", 0, 0644}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal::testing
