/*
 * Checks RegistryFile, which reads one value from a text file of bracketed key sections with
 * name=value lines. Also checks that LinuxPlatform finds that file through the TOMBAL_REGISTRY
 * environment variable. Each table case writes the file and reads with a limit of 260. It expects
 * either the value or a failed read that leaves the output untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/RegistryFile.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

const std::wstring kKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator";
// The section header for kKey as it appears in the file.
const std::string kSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator]\n";

struct RegistryCase {
  const char* name;
  std::string content;
  std::wstring valueName;
  std::optional<std::wstring> value;  // none: the read fails
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

// Keys and value names match regardless of case. Only the named key's own section counts, up to
// the next header. Lines may end in CR LF or, on the last line, in nothing. The value is
// everything after the first '=', and a longer name that merely starts with the sought one does
// not match.
const RegistryCase kRegistryCases[] = {
    {"Found", kSection + "InstallPathPrg=/opt/tombal/\n", L"InstallPathPrg", L"/opt/tombal/"},
    {"FoundWithCrLf", "[Other]\r\nX=1\r\n" + kSection + "InstallPathPrg=/opt/tombal/\r\n", L"InstallPathPrg",
     L"/opt/tombal/"},
    {"SecondValueOfTheKey", kSection + "InstallPathPrg=/a/\nInstallPathData=/b/\n", L"InstallPathData", L"/b/"},
    {"LastLineWithoutEnd", kSection + "InstallPathData=/b/", L"InstallPathData", L"/b/"},
    {"EmptyValue", kSection + "InstallPathPrg=\n", L"InstallPathPrg", L""},
    {"ValueWithEqualsSign", kSection + "InstallPathPrg=/a=b/\n", L"InstallPathPrg", L"/a=b/"},
    {"Utf8Value", kSection + "InstallPathPrg=/opt/B\xC3\xBCro \xCE\xA9/\n", L"InstallPathPrg", L"/opt/Büro Ω/"},
    {"KeyInOtherCase", "[hkey_local_machine\\software\\tombal\\SIMULATOR]\nInstallPathPrg=/a/\n", L"InstallPathPrg",
     L"/a/"},
    {"NameInOtherCase", kSection + "INSTALLPATHPRG=/a/\n", L"InstallPathPrg", L"/a/"},
    {"ValueOf259Characters", kSection + "InstallPathPrg=" + std::string(259, 'v') + "\n", L"InstallPathPrg",
     std::wstring(259, L'v')},
    {"ValueOf260CharactersRefused", kSection + "InstallPathPrg=" + std::string(260, 'v') + "\n", L"InstallPathPrg",
     std::nullopt},
    {"CharactersNotBytesCount",
     [] {
       // 259 two-byte sequences make 518 bytes but decode to 259 characters, which is accepted, so
       // the limit counts characters, not bytes.
       std::string value;
       for (int i = 0; i < 259; ++i) value += "\xC3\xBC";
       return kSection + "InstallPathPrg=" + value + "\n";
     }(),
     L"InstallPathPrg", std::wstring(259, L'ü')},
    {"MissingValue", kSection + "InstallPathData=/b/\n", L"InstallPathPrg", std::nullopt},
    {"MissingKey", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Editor]\nInstallPathPrg=/a/\n", L"InstallPathPrg",
     std::nullopt},
    {"ValueBeforeAnyKey", "InstallPathPrg=/a/\n", L"InstallPathPrg", std::nullopt},
    {"ValueOfAFollowingKey", kSection + "[Other]\nInstallPathPrg=/a/\n", L"InstallPathPrg", std::nullopt},
    {"NamePrefixIsNotTheName", kSection + "InstallPathPrgOld=/a/\n", L"InstallPathPrg", std::nullopt},
    {"EmptyFile", "", L"InstallPathPrg", std::nullopt},
};

class RegistryFileTest : public ::testing::TestWithParam<RegistryCase> {
 protected:
  TempDir dir;
};

TEST_P(RegistryFileTest, ReadsValueOfKey) {
  WriteFileBytes(dir.Join("registry.ini"), GetParam().content);
  // A marker value, so a failed read can be seen to leave the output as it was.
  std::wstring value = L"unchanged";

  // With a limit of 260, a value of 259 characters is read and one of 260 is refused, so the value
  // must be shorter than the limit.
  const bool found = RegistryFile(dir.Join("registry.ini")).Read(kKey, GetParam().valueName, value, 260);

  EXPECT_EQ(found, GetParam().value.has_value());
  EXPECT_EQ(value, GetParam().value.value_or(L"unchanged"));
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryFileTest, ::testing::ValuesIn(kRegistryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryFileMissingTest, MissingFileHasNoValues) {
  TempDir dir;
  std::wstring value;
  // A missing file is simply a failed read.
  EXPECT_FALSE(RegistryFile(dir.Join("none.ini")).Read(kKey, L"InstallPathPrg", value, 260));
}

TEST(RegistryFileEnvironmentTest, PlatformReadsTheFileNamedByTheEnvironment) {
  TempDir dir;
  WriteFileBytes(dir.Join("registry.ini"), kSection + "InstallPathData=/srv/tombal/\n");
  const char* old = std::getenv("TOMBAL_REGISTRY");
  // setenv may invalidate the pointer from getenv, so the old value is copied before it is
  // changed.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TOMBAL_REGISTRY", dir.Join("registry.ini").c_str(), 1);
  // Made after setenv, so it finds the test file whether it reads the variable when constructed or
  // when reading.
  LinuxPlatform platform;
  std::wstring value;

  const bool found = platform.ReadRegistryValue(kKey, L"InstallPathData", value, 260);

  // Restores the previous value, or removes the variable if there was none, so later tests in the
  // process are not affected.
  if (saved)
    setenv("TOMBAL_REGISTRY", saved->c_str(), 1);
  else
    unsetenv("TOMBAL_REGISTRY");
  EXPECT_TRUE(found);
  EXPECT_EQ(value, L"/srv/tombal/");
}

}  // namespace
}  // namespace tombal
