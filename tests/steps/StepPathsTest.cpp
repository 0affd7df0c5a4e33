/*
 * Checks how DeriveStepPaths splits a step value into folder and name, using both Linux-style and
 * Windows-style install folders. Each table row carries its own name, which PrintTo and the
 * instantiation's name generator use for gtest output and test names.
 */
#include <gtest/gtest.h>

#include "steps/StepPaths.h"

namespace tombal {
namespace {

struct NameCase {
  const char* name;
  InstallPaths folders;
  std::wstring value;
  std::wstring namePart;
  std::wstring folderPart;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const InstallPaths kLinuxFolders{L"/opt/Tools.EXEC/", L"/srv/tombal/"};
const InstallPaths kWindowsFolders{L"C:\\Tools.EXEC\\", L"C:\\Data\\"};

// %sys% resolves to the first folder of InstallPaths and %usr% to the second. The name is whatever
// follows the last backslash. A '/' in the parameters therefore stays in the name, while a
// backslash in them moves the split and leaves just "x".
const NameCase kNameCases[] = {
    {"LinuxFolderNeverPartOfTheName", kLinuxFolders, L"%sys%\\readme.txt", L"readme.txt", L"/opt/Tools.EXEC/"},
    {"LinuxProgramDirectlyInFolder", kLinuxFolders, L"%sys%\\a.exe", L"a.exe", L"/opt/Tools.EXEC/"},
    {"LinuxSubfolder", kLinuxFolders, L"%usr%\\maps\\town.dat", L"town.dat", L"/srv/tombal/maps\\"},
    {"LinuxSlashInParametersStaysInTheName", kLinuxFolders, L"%sys%\\tools\\setup.exe /quiet",
     L"setup.exe /quiet", L"/opt/Tools.EXEC/tools\\"},
    {"WindowsFolderNeverPartOfTheName", kWindowsFolders, L"%sys%\\readme.txt", L"readme.txt", L"C:\\Tools.EXEC\\"},
    {"WindowsBackslashInParameters", kWindowsFolders, L"%sys%\\tools\\setup.exe /dir=D:\\x", L"x",
     L"C:\\Tools.EXEC\\tools\\setup.exe /dir=D:\\"},
};

class StepNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StepNameTest, NameIsTheTextAfterTheLastSeparator) {
  const auto derived = DeriveStepPaths(GetParam().folders, GetParam().value, 12);
  ASSERT_TRUE(derived.has_value());
  EXPECT_EQ(derived->namePart, GetParam().namePart);
  EXPECT_EQ(derived->folderPart, GetParam().folderPart);
  // Folder and name must rebuild the full path, with nothing lost or added between them.
  EXPECT_EQ(derived->folderPart + derived->namePart, derived->fullPath);
}

INSTANTIATE_TEST_SUITE_P(Folders, StepNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal
