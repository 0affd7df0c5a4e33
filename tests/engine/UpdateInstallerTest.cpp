/*
 * Drives one UpdateRun through a single update to test the installer's parts on their own. Install
 * makes the calls in the order the run needs them: attach the window, read install paths, query
 * the system version and read the local config, then install one VersionEntry. Entry builds that
 * entry with the size recorded when the package was published. The tests cover reuse or refetch of
 * a leftover package, download limits and free space, script errors, rollback order after a failed
 * step, updating the configuration, and refused package names. Each test asserts on the window
 * transcript, the per-update log after its header, and the files left on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine/RunUpdate.h"
#include "engine/UpdateRun.h"
#include "platform/TextConversion.h"
#include "tests/engine/RunFixture.h"
#include "tests/support/SmallTmpfs.h"

namespace tombal::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// First step creates the newdir folder and second adds a.dat into it; rollback tests expect these
// two undone in reverse.
const std::string kAddFolderAndFile =
    "<add><folder>%usr%\\newdir</folder></add><add><file>%usr%\\newdir\\a.dat</file></add>";

class UpdateInstallerTest : public RunFixture {
 protected:
  int Install(const VersionEntry& entry) {
    run.AttachWindow(&window);
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function returning int. A failure is
    // reported and the install still runs.
    EXPECT_EQ(run.ReadInstallPaths(), 0);
    run.QuerySystemVersion();
    EXPECT_EQ(run.ReadLocalConfig(), 0);
    int result = run.InstallUpdate(entry);
    // InstallUpdate leaves the log open, so it is closed here before LogBody reads the file.
    run.log().CloseLog();  // the run closes it after its own closing line
    return result;
  }
  VersionEntry Entry(const std::string& data, int version = 11) {
    // count is checked first because operator[] would insert a size for a name that was never
    // published. Unpublished names get 100.
    auto size = packageSizes.count(data) ? packageSizes[data] : 100;
    return {version, static_cast<std::int32_t>(size), L"Update " + std::to_wstring(version), FromUtf8(data)};
  }
  // The "Step data" lines that follow the start of the rollback.
  std::vector<std::string> UndoneSteps(int version = 11) {
    std::string log = LogBody(version);
    auto start = log.find("Rollback started");
    std::vector<std::string> undone;
    if (start == std::string::npos) return undone;
    // Captures the step text after "=> ". The search starts at "Rollback started" so steps logged
    // while the update ran forward are not counted.
    std::regex stepData("Step data:\r\n=> ([^\r]*)\r\n");
    for (std::sregex_iterator it(log.begin() + static_cast<long>(start), log.end(), stepData), end; it != end; ++it)
      undone.push_back((*it)[1]);
    return undone;
  }

  UpdateRun run{platform};
};

TEST_F(UpdateInstallerTest, PackageOfTheListedSizeFromAFormerRunIsUsedWithoutDownload) {
  PublishPackage("u11.zip", "<version>11</version>");
  std::filesystem::create_directories(Data("Update/Packages"));
  // The copy has exactly the published size that Entry lists, so the installer treats it as
  // complete.
  std::filesystem::copy_file(dir.Join("package.zip"), Data("Update/Packages/u11.zip"));

  EXPECT_EQ(Install(Entry("u11.zip")), InstallOk);

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(window.Transcript(), L"\r\nDownloading update \"Update 11\" ... ok\r\nProcessing update ... ok\r\n");
  // No progress is reported when nothing is downloaded.
  EXPECT_TRUE(window.progress.empty());
  std::string expected = "Update package already exists:\r\n------------------------------\r\nFile  : " + Data() +
                         "Update\\Packages\\u11.zip\r\n\r\nExtracting update script\r\n";
  EXPECT_THAT(LogBody(11), ::testing::StartsWith(expected));
}

TEST_F(UpdateInstallerTest, PackageOfAnotherSizeIsFetchedAgain) {
  PublishPackage("u11.zip", "<version>11</version>");
  std::filesystem::create_directories(Data("Update/Packages"));
  // A leftover whose size differs from the listed size is fetched again and replaced.
  WriteFileBytes(Data("Update/Packages/u11.zip"), "a damaged leftover");

  EXPECT_EQ(Install(Entry("u11.zip")), InstallOk);

  EXPECT_EQ(RequestedPackages(), std::vector<std::string>{"u11.zip"});
  EXPECT_EQ(ReadFileBytes(Data("Update/Packages/u11.zip")), ReadFileBytes(dir.Join("package.zip")));
  EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip.tmp")));
  // After a download, the progress bar ends reset to 0.
  EXPECT_EQ(window.progress.back(), 0);
  EXPECT_THAT(LogBody(11), HasSubstr("Downloading update package:\r\n---------------------------\r\nFile  : u11.zip\r\nServer: "
                             "updates.tombal.example\r\nProxy : 127.0.0.1\r\nPort  : " +
                             std::to_string(server.port()) + "\r\n\r\n"));
}

TEST_F(UpdateInstallerTest, DownloadFailureNamesTheUpdateAndLogsTheCode) {
  // Nothing is served for u11.zip, so the download itself fails and the installer logs its code.
  EXPECT_EQ(Install(Entry("u11.zip")), InstallAborted);

  EXPECT_EQ(window.Transcript(),
            L"\r\nDownloading update \"Update 11\" ... failed\r\n"
            L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n");
  std::string log = LogBody(11);
  EXPECT_THAT(log, EndsWith("Error: File download aborted. Code: 5"));
  EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip.tmp")));
}

// A server that sends 64 MiB for a package listed with 270 bytes, into a
// 4 MiB file system: the download stops at the listed size, and a failed
// download leaves nothing behind, not even what a former run left.
TEST_F(UpdateInstallerTest, PackageLongerThanListedIsATransmissionErrorAndLeavesNothing) {
  std::filesystem::create_directories(Data("Update"));
  // Mounts a 4 MiB tmpfs on the Packages folder. The 64 MiB body (64 << 20 bytes) could never fit,
  // so the run only passes if the download stops early.
  SmallTmpfs disk(Data("Update/Packages"), "4m");
  ASSERT_TRUE(disk.Mounted()) << disk.Error();
  const auto freeBefore = std::filesystem::space(Data("Update/Packages")).available;
  // A leftover partial download, which must be gone afterwards too.
  WriteFileBytes(Data("Update/Packages/u11.zip.tmp"), "left by a former run");
  server.Serve("/autoupdate/updates/u11.zip", std::string(64 << 20, 'x'));
  VersionEntry entry = Entry("u11.zip");
  // Listed far below the served size, so the download must stop at 270 bytes instead of filling
  // the disk.
  entry.size = 270;

  EXPECT_EQ(Install(entry), InstallAborted);

  EXPECT_EQ(RequestedPackages(), std::vector<std::string>{"u11.zip"});
  EXPECT_THAT(LogBody(11), EndsWith("Error: File download aborted. Code: 6"));
  EXPECT_TRUE(std::filesystem::is_empty(Data("Update/Packages")));
  // Free space equal to before proves no partial file is still held.
  EXPECT_EQ(std::filesystem::space(Data("Update/Packages")).available, freeBefore);
}

TEST_F(UpdateInstallerTest, StaleDownloadOfAFormerRunIsReplaced) {
  PublishPackage("u11.zip", "<version>11</version>");
  std::filesystem::create_directories(Data("Update/Packages"));
  // A stale temporary file, larger than the package, that must not be appended to or kept.
  WriteFileBytes(Data("Update/Packages/u11.zip.tmp"), std::string(100000, 's'));

  EXPECT_EQ(Install(Entry("u11.zip")), InstallOk);

  EXPECT_EQ(ReadFileBytes(Data("Update/Packages/u11.zip")), ReadFileBytes(dir.Join("package.zip")));
  EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip.tmp")));
}

struct SpaceCase {
  const char* name;
  // std::nullopt means the platform cannot report free space; the case list shows the download
  // then goes ahead.
  std::optional<std::uint64_t> freeSpace;
  bool downloads;
};
// Lets gtest print each case by its name instead of its bytes.
void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.name; }

class FreeSpaceTest : public UpdateInstallerTest, public ::testing::WithParamInterface<SpaceCase> {};

// Twice the listed size of 100000 bytes plus 1 MiB must be free. (The
// published package is shorter than listed, which the installer accepts.)
TEST_P(FreeSpaceTest, TooLittleRoomIsAWriteErrorBeforeAnyRequest) {
  PublishPackage("u11.zip", "<version>11</version>");
  // Makes the fake platform report this free space for the data drive.
  platform.freeSpace = GetParam().freeSpace;
  VersionEntry entry = Entry("u11.zip");
  entry.size = 100000;

  EXPECT_EQ(Install(entry), GetParam().downloads ? InstallOk : InstallAborted);

  // Exactly one query, for the Packages folder under the data prefix.
  EXPECT_EQ(platform.freeSpaceQueries, std::vector<std::wstring>{DataPrefix() + L"Update\\Packages"});
  if (GetParam().downloads) {
    EXPECT_EQ(RequestedPackages(), std::vector<std::string>{"u11.zip"});
    return;
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(window.Transcript(),
            L"\r\nDownloading update \"Update 11\" ... failed\r\n"
            L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n");
  EXPECT_THAT(LogBody(11), EndsWith("Port  : " + std::to_string(server.port()) +
                                    "\r\n\r\nError: File download aborted. Code: 4"));
  EXPECT_FALSE(IsRegularFile(Data("Update/Packages/u11.zip.tmp")));
}

INSTANTIATE_TEST_SUITE_P(Room, FreeSpaceTest,
                         ::testing::Values(SpaceCase{"OneByteShort", 2 * 100000 + (1 << 20) - 1, false},
                                           SpaceCase{"NoneAtAll", 0, false},
                                           SpaceCase{"JustEnough", 2 * 100000 + (1 << 20), true},
                                           SpaceCase{"Unknown", std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScriptFailure {
  const char* what;
  std::map<std::string, std::string> entries;
  const wchar_t* window;
  std::string logEnd;
  // Waits recorded by the fake platform while the installer retries.
  std::vector<int> waits;
};

class ScriptFailureTest : public UpdateInstallerTest, public ::testing::WithParamInterface<ScriptFailure> {};

TEST_P(ScriptFailureTest, FailsBeforeAnyStep) {
  PublishEntries("u11.zip", GetParam().entries);

  EXPECT_EQ(Install(Entry("u11.zip")), InstallAborted);

  EXPECT_EQ(window.Transcript(),
            std::wstring(L"\r\nDownloading update \"Update 11\" ... ok\r\nProcessing update ... failed\r\n") +
                GetParam().window);
  std::string log = LogBody(11);
  const std::string& logEnd = GetParam().logEnd;
  EXPECT_THAT(log, EndsWith(logEnd));
  // The run fails before any script step is logged.
  EXPECT_THAT(log, Not(HasSubstr("Step data")));
  EXPECT_EQ(platform.waits, GetParam().waits);
  // The version stays 10 because the update never finished.
  EXPECT_THAT(UpdateIni(), HasSubstr("version=10\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFailureTest,
    ::testing::Values(ScriptFailure{"no_script_in_package",
                                    {{"other.txt", "x"}},
                                    L"Error: Couldn't open update package.\r\n",
                                    "Extracting update script\r\n" + [] {
                                      std::string retries;
                                      // Fourteen retries to extract a script that isn't in the
                                      // package, each recorded as a wait of 125 in platform.waits.
                                      for (int i = 0; i < 14; ++i) retries += "Retry extractZippedFile\r\n";
                                      return retries;
                                    }() + "Error: Update package is not readable.",
                                    std::vector<int>(14, 125)},
                      ScriptFailure{"tag_where_a_value_belongs",
                                    {{"update_script.vmq", "<add><file></file></add>"}},
                                    L"Error: Script file not readable.\r\n",
                                    "Extraction ok\r\nError: Scriptfile is corrupted or contains errors. Code: 15",
                                    {}}),
    [](const auto& info) { return std::string(info.param.what); });

struct StepFailure {
  const char* what;
  // Appended after the two steps that create newdir and a.dat, so the failure happens once both
  // have run.
  std::string thirdStep;
  // Which step the rollback starts from depends on whether the failing step had already changed
  // something.
  const char* rollbackLine;
  std::vector<std::string> undone;
  const wchar_t* recovery;
};

class StepFailureTest : public UpdateInstallerTest, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(StepFailureTest, RollsBackFromTheRightStepNewestFirst) {
  PublishPackage("u11.zip", kAddFolderAndFile + GetParam().thirdStep, {{"user/newdir/a.dat", "new"}});

  EXPECT_EQ(Install(Entry("u11.zip")), InstallAborted);

  std::string log = LogBody(11);
  EXPECT_THAT(log, HasSubstr(GetParam().rollbackLine));
  // The undone steps are listed newest first.
  EXPECT_EQ(UndoneSteps(), GetParam().undone);
  EXPECT_THAT(log, HasSubstr("\r\nRollback successful\r\n"));
  // Whatever the third step did, the folder made by the first step must be gone.
  EXPECT_FALSE(std::filesystem::exists(Data("newdir")));
  EXPECT_THAT(UpdateIni(), HasSubstr("version=10\r\ntextindex=3\r\ntext=Update 10\r\n"));
  std::wstring transcript = window.Transcript();
  EXPECT_THAT(transcript, EndsWith(GetParam().recovery));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepFailureTest,
    ::testing::Values(StepFailure{"third_fails_after_writing",
                                  "<add><file>%usr%\\newdir\\b.dat</file></add>",
                                  "Rollback required and starting at this step\r\n",
                                  {"add -> file -> %usr%\\newdir\\b.dat", "add -> file -> %usr%\\newdir\\a.dat",
                                   "add -> folder -> %usr%\\newdir"},
                                  // b.dat was never written, so undoing its "add" cannot delete it.
                                  L"\r\nTrying to recover the old state ... failed\r\nError: Couldn't delete "
                                  L"file.\r\n ok\r\n"},
                      StepFailure{"third_fails_unchanged",
                                  "<add><file>short</file></add>",
                                  "Rollback required and starting at the last step\r\n",
                                  {"add -> file -> %usr%\\newdir\\a.dat", "add -> folder -> %usr%\\newdir"},
                                  L"\r\nTrying to recover the old state ... ok\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UpdateInstallerTest, FailingFirstStepRollsBackNothingAndFails) {
  // The only step fails, so there is nothing completed to undo.
  PublishPackage("u11.zip", "<add><file>short</file></add>");

  EXPECT_EQ(Install(Entry("u11.zip")), InstallAborted);

  std::string log = LogBody(11);
  EXPECT_THAT(log, HasSubstr("Rollback required and starting at the last step\r\n\r\nRollback started...\r\n-------------------"
                     "\r\n\r\nRollback successful\r\n"));
  // The rollback header and success line are still written, with no steps between them.
  EXPECT_TRUE(UndoneSteps().empty());
}

TEST_F(UpdateInstallerTest, RestartInTheMiddleStillRunsTheRestAndRecordsTheVersion) {
  // The restart step comes first, yet the steps after it still run and the new version is written.
  PublishPackage("u11.zip", "<restart_update></restart_update>" + kAddFolderAndFile, {{"user/newdir/a.dat", "new"}});

  EXPECT_EQ(Install(Entry("u11.zip")), InstallRestartRequired);

  EXPECT_EQ(ReadFileBytes(Data("newdir/a.dat")), "new");
  EXPECT_THAT(UpdateIni(), HasSubstr("version=11\r\n"));
}

TEST_F(UpdateInstallerTest, ScriptWithoutStepsOnlyRecordsTheVersion) {
  // A script with no steps still moves the recorded version and last-update text to 11.
  PublishPackage("u11.zip", "<!-- nothing to do -->");
  EXPECT_EQ(Install(Entry("u11.zip")), InstallOk);
  EXPECT_THAT(UpdateIni(), HasSubstr("version=11\r\ntextindex=3\r\ntext=Update 11\r\n"));
}

TEST_F(UpdateInstallerTest, ConfigurationThatCannotBeWrittenRollsBackTheWholeUpdate) {
  PublishPackage("u11.zip", kAddFolderAndFile, {{"user/newdir/a.dat", "new"}});
  std::string before = UpdateIni();
  // Writing Update.ini fails after all steps succeeded, so every completed step is undone.
  platform.FailOn(FakePlatform::Operation::CreateForWriting, DataPrefix() + L"Update\\Update.ini");

  EXPECT_EQ(Install(Entry("u11.zip")), InstallAborted);

  EXPECT_THAT(LogBody(11), HasSubstr("Updating configuration data\r\nCouldn't update configuration data. Rolling back the "
                             "whole update\r\n"));
  EXPECT_EQ(UndoneSteps(), (std::vector<std::string>{"add -> file -> %usr%\\newdir\\a.dat", "add -> folder -> %usr%\\newdir"}));
  EXPECT_FALSE(std::filesystem::exists(Data("newdir")));
  // Update.ini is byte-for-byte what it was before the install.
  EXPECT_EQ(UpdateIni(), before);
}

TEST_F(UpdateInstallerTest, CharactersBeyondAsciiBecomeUnderscoresOnlyOnTheServer) {
  PublishPackage("u_11.zip", "<version>11</version>");
  // ü becomes a single underscore in the request, giving "u_11.zip" on the server, while the local
  // file keeps the name as listed.
  VersionEntry entry = Entry("uü11.zip");
  entry.size = static_cast<std::int32_t>(packageSizes["u_11.zip"]);

  EXPECT_EQ(Install(entry), InstallOk);

  EXPECT_EQ(RequestedPackages(), std::vector<std::string>{"u_11.zip"});
  EXPECT_TRUE(IsRegularFile(Data("Update/Packages/uü11.zip")));
}

class RefusedPackageNameTest : public UpdateInstallerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedPackageNameTest, IsRefusedBeforeAnythingIsDownloaded) {
  EXPECT_EQ(Install(Entry(GetParam())), InstallAborted);

  EXPECT_TRUE(server.Requests().empty());
  // Refused before even the Packages folder is created.
  EXPECT_FALSE(std::filesystem::exists(Data("Update/Packages")));
  EXPECT_EQ(window.Transcript(),
            L"\r\nDownloading update \"Update 11\" ... failed\r\n"
            L"\r\nError: The following update couldn't be installed:\r\nUpdate 11\r\n");
  EXPECT_THAT(LogBody(11), HasSubstr("Error: Package file name refused"));
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedPackageNameTest,
                         ::testing::Values("../u11.zip", "..", ".", "", "sub/u11.zip", "sub\\u11.zip", "/tmp/u11.zip",
                                           "u11.zip HTTP/1.0\r\nX-Injected: 1\r\n", "u11\n.zip", "u11\t.zip",
                                           "u11\x7F.zip", "\x1B"));

}  // namespace
}  // namespace tombal::testing
