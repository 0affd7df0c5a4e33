/*
 * Tests ReadInstallPaths against both sources of install folders: the fake platform's registry map
 * and a registry file named by TOMBAL_REGISTRY. Every case in the table runs once per source, so
 * both sources must agree on success, on a missing value and on the length limit. The fixture
 * saves and restores the environment variable around each test. Two further tests check that
 * values under another section key, and a registry file that does not exist, both give 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "engine/ReadInstallPaths.h"
#include "platform/TextConversion.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace tombal {
namespace {

using testing::FakePlatform;
using testing::TempDir;

const std::wstring kPrg = L"C:\\Programme\\TOMBAL\\";
const std::wstring kData = L"C:\\Daten\\TOMBAL\\";
// 258 letters plus the final backslash make 259 characters, which is accepted; k260 adds one
// letter and is refused.
const std::wstring k259 = std::wstring(258, L'p') + L"\\";
const std::wstring k260 = std::wstring(259, L'p') + L"\\";

struct PathsCase {
  const char* name;
  std::optional<std::wstring> prg;
  std::optional<std::wstring> data;
  int result;
};

void PrintTo(const PathsCase& c, std::ostream* os) { *os << c.name; }

const PathsCase kPathsCases[] = {
    {"BothFolders", kPrg, kData, 0},
    {"NonLatin1Folder", L"/opt/Ωmega/", L"/srv/Daten für TOMBAL/", 0},
    {"ProgramFolderMissing", std::nullopt, kData, 1},
    {"DataFolderMissing", kPrg, std::nullopt, 1},
    {"NeitherFolder", std::nullopt, std::nullopt, 1},
    {"FoldersOf259Characters", k259, k259, 0},
    {"ProgramFolderOf260Characters", k260, kData, 1},
    {"DataFolderOf260Characters", kPrg, k260, 1},
};

enum class Source { FakeRegistry, RegistryFile };

// Points TOMBAL_REGISTRY at a file of the test's own and restores it afterwards.
class RegistryFileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TOMBAL_REGISTRY");
    // Copied at once, since a later setenv may change or free the string getenv returned.
    if (old) savedRegistry_ = old;
  }
  void TearDown() override {
    if (savedRegistry_)
      setenv("TOMBAL_REGISTRY", savedRegistry_->c_str(), 1);
    else
      unsetenv("TOMBAL_REGISTRY");
  }

  void UseRegistryFile(const std::string& content) {
    testing::WriteFileBytes(dir.Join("registry.ini"), content);
    setenv("TOMBAL_REGISTRY", dir.Join("registry.ini").c_str(), 1);
  }

  TempDir dir;
  FakePlatform platform;

 private:
  std::optional<std::string> savedRegistry_;
};

// The same cases from the fake's registry map and from a real registry file.
class InstallPathsTest : public RegistryFileFixture,
                         public ::testing::WithParamInterface<std::tuple<Source, PathsCase>> {};

void Provide(Source source, const PathsCase& c, FakePlatform& platform, std::string& file) {
  file = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Simulator]\r\n";
  platform.registry[L"Unrelated"] = L"x";  // a map that is not empty keeps the fake from the real file
  // Only values the case provides are added; a nullopt leaves that name out entirely, which is how
  // a missing folder is modelled.
  for (const auto& [name, value] : {std::pair{L"InstallPathPrg", c.prg}, std::pair{L"InstallPathData", c.data}}) {
    if (!value) continue;
    if (source == Source::FakeRegistry)
      platform.registry[name] = *value;
    else
      file += ToUtf8(name) + "=" + ToUtf8(*value) + "\r\n";
  }
  // Emptying the map is what sends ReadInstallPaths to the file; the fake source keeps at least
  // the Unrelated entry.
  if (source == Source::RegistryFile) platform.registry.clear();
}

TEST_P(InstallPathsTest, ReadsBothFoldersOrFails) {
  const auto& [source, c] = GetParam();
  std::string file;
  Provide(source, c, platform, file);
  // The file is set up for both sources; with the fake source it holds only the section header.
  UseRegistryFile(file);
  InstallPaths paths;

  EXPECT_EQ(ReadInstallPaths(platform, paths), c.result);

  if (c.result == 0) {
    EXPECT_EQ(paths.InstallPathPrg, *c.prg);
    EXPECT_EQ(paths.InstallPathData, *c.data);
  } else {
    // On failure the data folder must stay empty, even when the program folder was readable.
    EXPECT_TRUE(paths.InstallPathData.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, InstallPathsTest,
                         ::testing::Combine(::testing::Values(Source::FakeRegistry, Source::RegistryFile),
                                            ::testing::ValuesIn(kPathsCases)),
                         [](const auto& info) {
                           const bool fake = std::get<0>(info.param) == Source::FakeRegistry;
                           // Prefixes Fake or File so that both runs of a case get distinct names.
                           return std::string(fake ? "Fake" : "File") + std::get<1>(info.param).name;
                         });

using InstallPathsFileTest = RegistryFileFixture;

TEST_F(InstallPathsFileTest, ValuesUnderAnotherKeyAreNotTaken) {
  // Editor instead of Simulator in the section header, so these values must not be taken.
  UseRegistryFile("[HKEY_LOCAL_MACHINE\\SOFTWARE\\TOMBAL\\Editor]\nInstallPathPrg=/a/\nInstallPathData=/b/\n");
  InstallPaths paths;
  EXPECT_EQ(ReadInstallPaths(platform, paths), 1);
}

TEST_F(InstallPathsFileTest, MissingRegistryFileFails) {
  setenv("TOMBAL_REGISTRY", dir.Join("missing.ini").c_str(), 1);
  InstallPaths paths;
  EXPECT_EQ(ReadInstallPaths(platform, paths), 1);
}

}  // namespace
}  // namespace tombal
