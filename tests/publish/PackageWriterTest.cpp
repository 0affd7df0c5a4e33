/*
 * Tests publish::WritePackage by packing a prepared source folder and reading each entry back with
 * the updater's own ExtractFromPackage. The source has the update script at its top and a user
 * tree with an empty file, a large non-ASCII-named file and an empty folder. A system tree holds
 * an executable. Off Windows the package is also checked with the Info-ZIP tools and for kept Unix
 * modes. A folder without a script, or one holding a link, must be refused without leaving a
 * package or a .part file.
 */
#include "tools/publish/PackageWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "log/UpdateLog.h"
#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

class PackageWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.Join("from/user/maps"));
    std::filesystem::create_directories(dir.Join("from/system/tools"));
    std::filesystem::create_directories(dir.Join("from/user/empty folder"));
    WriteFileBytes(dir.Join("from/update_script.vmq"), "<add><file>%usr%\\maps\\town.dat</file></add>\r\n");
    WriteFileBytes(dir.Join("from/user/maps/town.dat"), "");
    // 300000 bytes of a varying pattern: each byte is the low 8 bits of i*7919 shifted right by
    // three.
    for (unsigned i = 0; i < 300000; ++i) large += static_cast<char>((i * 7919u) >> 3);  // spans many deflate blocks
    // Named from UTF-8 on both targets (a narrow path is in the ANSI code page on Windows).
    std::ofstream(std::filesystem::path(dir.Join("from/user/maps")) / u8"Köln.dat", std::ios::binary) << large;
    WriteFileBytes(dir.Join("from/system/tools/setup.exe"), "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(dir.Join("from/system/tools/setup.exe"), std::filesystem::perms(0750));
  }

  // What the updater takes out of the package for one entry.
  std::string Extracted(const std::wstring& entry, unsigned* mode = nullptr) {
    const std::string target = dir.Join("out");
    // Earlier output is removed first, so a failed extraction cannot hand back stale bytes.
    std::filesystem::remove(target);
    UpdateLog log;
    // Entry names use backslashes and are relative to the source folder.
    EXPECT_EQ(ExtractFromPackage(platform, log, FromUtf8(package), entry, FromUtf8(target)), ExtractOk);
    // The mode is read only when the caller asks for it.
    if (mode) *mode = FileMode(target);
    return ReadFileBytes(target);
  }

  TempDir dir;
  std::string large;
  std::string package = dir.Join("u42.zip");
  FakePlatform platform;
};

TEST_F(PackageWriterTest, UpdaterReadsEveryEntry) {
  ASSERT_EQ(publish::WritePackage(dir.Join("from"), package), "");

  EXPECT_EQ(Extracted(L"update_script.vmq"), ReadFileBytes(dir.Join("from/update_script.vmq")));
  // An empty source file comes back as an empty entry.
  EXPECT_EQ(Extracted(L"user\\maps\\town.dat"), "");
  EXPECT_EQ(Extracted(L"user\\maps\\Köln.dat"), large);
  EXPECT_EQ(Extracted(L"system\\tools\\setup.exe"), "#!/bin/sh\nexit 0\n");
  // Packing again replaces the package.
  WriteFileBytes(dir.Join("from/update_script.vmq"), "<remove><file>%usr%\\x</file></remove>\r\n");
  ASSERT_EQ(publish::WritePackage(dir.Join("from"), package), "");
  // The second package must give the new script, not the first one's.
  EXPECT_EQ(Extracted(L"update_script.vmq"), "<remove><file>%usr%\\x</file></remove>\r\n");
}

TEST_F(PackageWriterTest, FolderWithoutScriptIsRefused) {
  std::filesystem::remove(dir.Join("from/update_script.vmq"));
  EXPECT_NE(publish::WritePackage(dir.Join("from"), package), "");
  // After a refusal neither the package nor a .part file is left.
  EXPECT_FALSE(IsRegularFile(package));
  EXPECT_FALSE(IsRegularFile(package + ".part"));
}

// Unix modes, links and Info-ZIP are Linux matters; under Wine they do not exist.
#ifndef _WIN32
TEST_F(PackageWriterTest, InfoZipReadsEveryEntryAndTheUpdaterItsMode) {
  ASSERT_EQ(publish::WritePackage(dir.Join("from"), package), "");

  // unzip -tq tests every entry and exits with 0 only if all of them are good.
  EXPECT_EQ(std::system(("unzip -tq '" + package + "' >/dev/null").c_str()), 0);
  unsigned mode = 0;
  EXPECT_EQ(Extracted(L"system\\tools\\setup.exe", &mode), "#!/bin/sh\nexit 0\n");
  // The 0750 set in SetUp comes back from extraction.
  EXPECT_EQ(mode, 0750u);
  // Info-ZIP lists the empty folder as an entry of its own, made on Unix.
  const std::string listing = dir.Join("listing");
  ASSERT_EQ(std::system(("zipinfo '" + package + "' > '" + listing + "'").c_str()), 0);
  // Both the folder entry's mode and method and its name with the trailing slash must appear in
  // the listing.
  EXPECT_NE(ReadFileBytes(listing).find("drwxr-xr-x  2.0 unx        0 b- stor"), std::string::npos);
  EXPECT_NE(ReadFileBytes(listing).find("user/empty folder/"), std::string::npos);
}

TEST_F(PackageWriterTest, FolderWithALinkIsRefused) {
  // The link points outside the source folder, and its presence makes the whole folder be refused.
  std::filesystem::create_symlink("/etc/passwd", dir.Join("from/user/passwd"));
  EXPECT_NE(publish::WritePackage(dir.Join("from"), package), "");
  EXPECT_FALSE(IsRegularFile(package));
  EXPECT_FALSE(IsRegularFile(package + ".part"));
}
#endif

}  // namespace
}  // namespace tombal::testing
