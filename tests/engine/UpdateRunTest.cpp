/*
 * Runs RunUpdate end to end on RunFixture's fake platform, local HTTP server and recording window.
 * Each test publishes a version list and zipped scripts, runs the updater, then compares what it
 * recorded: the window transcript, the packages requested, the changed files, Update.ini, the
 * per-version logs, and the platform's waits and program starts. Cases cover installing newer
 * updates oldest first, German text, the 32 MiB limit of the list, each failure while fetching or
 * checking the list, missing registry or configuration data, restart, the Windows 7 requirement
 * and a failure part way through.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/MessageCatalogue.h"
#include "engine/RunUpdate.h"
#include "platform/TextConversion.h"
#include "tests/engine/RunFixture.h"

namespace tombal::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Script of update 11: adds a maps folder and town.dat under %usr%, which land in the data folder
// (test below reads Data("maps/town.dat")).
const std::string kAddTown =
    "<script>\r\n<add><folder>%usr%\\maps</folder></add>\r\n<add><file>%usr%\\maps\\town.dat</file></add>\r\n</script>";
// Script of update 12: replaces table.dat under %sys%, which is the program folder; the package
// holds the new content at system/table.dat.
const std::string kReplaceTable = "<replace><file>%sys%\\table.dat</file></replace>";

class UpdateRunTest : public RunFixture {
 protected:
  // Updates 11 and 12 over installed 10; 12 replaces a file of the program folder.
  void PublishTwoNewer() {
    // The file to be replaced exists beforehand with old content, so the test sees it actually
    // overwritten.
    WriteFileBytes(Prg("table.dat"), "table old");
    PublishPackage("u11.zip", kAddTown, {{"user/maps/town.dat", "town 11"}});
    PublishPackage("u12.zip", kReplaceTable, {{"system/table.dat", "table 12"}});
    // Listed newest first; sizes show as MB with two decimals, e.g. 1048576 gives 1.00 MB and
    // 1572864 = 1.5 × 1048576 gives 1.50 MB. Entry 10 equals the installed version and is not
    // offered.
    PublishList({{12, "Update 12", "u12.zip", 1572864}, {11, "Update 11", "u11.zip", 1048576}, {10, "Update 10", "u10.zip", 0}});
  }
};

TEST_F(UpdateRunTest, InstallsTwoNewerUpdatesOldestFirstAndReportsEachStage) {
  PublishTwoNewer();

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_EQ(window.Transcript(),
            L"Online update version: 1.3\r\n"
            L"The update procedure is in preparation ...\r\n"
            L"Retrieving information from update server ... ok\r\n"
            L"Checking available updates ... ok\r\n"
            L"\r\nActual installed version: 10\r\nLast conducted update:\r\nUpdate 10\r\n\r\n"
            L"Available updates:\r\n"
            L"Update 11         size: 1.00 MB\r\n"
            L"Update 12         size: 1.50 MB\r\n"
            L"\r\nDownloading update \"Update 11\" ... ok\r\n"
            L"Processing update ... ok\r\n"
            L"\r\nDownloading update \"Update 12\" ... ok\r\n"
            L"Processing update ... ok\r\n");
  EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), "town 11");
  EXPECT_EQ(ReadFileBytes(Prg("table.dat")), "table 12");
  // Only the two newer packages are fetched, 11 before 12, although the list names 12 first.
  EXPECT_EQ(RequestedPackages(), (std::vector<std::string>{"u11.zip", "u12.zip"}));
  // Version and name come from the last update installed; server, proxy and port are written back
  // as the fixture set them.
  EXPECT_EQ(UpdateIni(), "version=12\r\ntextindex=3\r\ntext=Update 12\r\nserver=updates\r\nproxy=127.0.0.1\r\nport=" +
                             std::to_string(server.port()) + "\r\n");
  // The same two waits happen when nothing is installed (test below); a restart adds a third.
  EXPECT_EQ(platform.waits, (std::vector<int>{6000, 2000}));
  EXPECT_THAT(LogBody(11), HasSubstr("Update installed successfully."));
  EXPECT_THAT(LogBody(12), HasSubstr("Update installed successfully."));
}

TEST_F(UpdateRunTest, GermanInstallationShowsTheRunInGerman) {
  // Catalogue() is shared by all tests, so the English texts are saved here and put back at the
  // end.
  MessageCatalogue english = Catalogue();
  // A TOMBAL.INI in the data folder with Sprache=deutsch switches every message, including the
  // size column, to German.
  WriteFileBytes(Data("TOMBAL.INI"), "[Allgemein]\r\nSprache=deutsch\r\n");
  PublishTwoNewer();

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_EQ(window.Transcript(),
            L"Online Update Version: 1.3\r\n"
            L"Der Update Vorgang wird vorbereitet ...\r\n"
            L"Rufe Informationen vom Update Server ab ... ok\r\n"
            L"Prüfe verfügbare Updates ... ok\r\n"
            L"\r\nAktuell installierte Version: 10\r\nZuletzt durchgeführtes Update:\r\nUpdate 10\r\n\r\n"
            L"Verfügbare Updates:\r\n"
            L"Update 11         Größe: 1.00 MB\r\n"
            L"Update 12         Größe: 1.50 MB\r\n"
            L"\r\nLade Update \"Update 11\" herunter ... ok\r\n"
            L"Führe Update durch ... ok\r\n"
            L"\r\nLade Update \"Update 12\" herunter ... ok\r\n"
            L"Führe Update durch ... ok\r\n");
  // The language is applied to the window before anything else is called on it.
  EXPECT_EQ(window.calls.front(), L"ApplyLanguage");
  Catalogue() = english;
}

TEST_F(UpdateRunTest, NothingNewerShowsNoneAndEndsDone) {
  // Installed version 12 equals the newest entry, so nothing in the list is newer.
  WriteUpdateIni(12, "Update 12");
  PublishList({{12, "Update 12", "u12.zip", 10}, {11, "Update 11", "u11.zip", 10}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_EQ(window.Transcript(),
            L"Online update version: 1.3\r\n"
            L"The update procedure is in preparation ...\r\n"
            L"Retrieving information from update server ... ok\r\n"
            L"Checking available updates ... ok\r\n"
            L"\r\nActual installed version: 12\r\nLast conducted update:\r\nUpdate 12\r\n\r\n"
            L"Available updates:\r\n"
            L"None\r\n");
  // With nothing newer no package is requested at all, yet the run still ends RunDone.
  EXPECT_TRUE(RequestedPackages().empty());
  EXPECT_EQ(platform.waits, (std::vector<int>{6000, 2000}));
}

// A list of exactly 32 << 20 = 33554432 bytes is still accepted; one byte more fails
// (list_beyond_32_MiB below).
TEST_F(UpdateRunTest, ListOfExactly32MiBIsRead) {
  std::string list = "<update><version>9</version><name>Old</name><size>1</size><data>u9.zip</data></update>\r\n";
  // The padding is spaces after a single entry; version 9 is older than the installed 10, so the
  // result is None.
  list.resize(32 << 20, ' ');
  server.Serve("/autoupdate/version_list.vmq", list);

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_THAT(window.Transcript(), HasSubstr(L"Checking available updates ... ok\r\n"));
  EXPECT_THAT(window.Transcript(), HasSubstr(L"Available updates:\r\nNone\r\n"));
}

// One way for fetching or checking the list to fail: what names the test, arrange sets up the
// failure, tail is the expected rest of the transcript.
struct ListFailure {
  const char* what;
  void (*arrange)(RunFixture&);
  const wchar_t* tail;  // what the window shows after "... update server ..."
};

class VersionListFailureTest : public UpdateRunTest, public ::testing::WithParamInterface<ListFailure> {};

TEST_P(VersionListFailureTest, ShowsTheMessageOfItsCodeAndAborts) {
  // Arrange runs before RunUpdate so each failure is in place when the list is fetched.
  GetParam().arrange(*this);

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunAborted);

  std::wstring transcript = window.Transcript();
  std::wstring start = L"Online update version: 1.3\r\nThe update procedure is in preparation ...\r\n";
  // Every failure ends the transcript right after its error line, with no version or update
  // section.
  EXPECT_EQ(transcript, start + GetParam().tail);
  EXPECT_TRUE(RequestedPackages().empty());
}

// The http_error case arranges nothing: no list is published, and the server's answer to the list
// request gives the HTTP error message.
INSTANTIATE_TEST_SUITE_P(
    EachCode, VersionListFailureTest,
    ::testing::Values(
        ListFailure{"http_error", [](RunFixture&) {},
                    L"Retrieving information from update server ... failed\r\nError: HTTP Error occured.\r\n"},
        ListFailure{"connect_failed",
                    [](RunFixture& f) {
                      // Nothing listens on port 1 of loopback: the connection is refused at once.
                      WriteFileBytes(f.Data("Update/Update.ini"),
                                     "version=10\r\ntext=x\r\nserver=updates\r\nproxy=127.0.0.1\r\nport=1\r\n");
                    },
                    L"Retrieving information from update server ... failed\r\nError: Couldn't connect to update "
                    L"server.\r\n"},
        ListFailure{"cut_off_head",
                    [](RunFixture& f) { f.server.ServeRaw("/autoupdate/version_list.vmq", "HTTP/1.0 200 OK\r\nServer"); },
                    L"Retrieving information from update server ... failed\r\nError: Transmission error occurred.\r\n"},
        ListFailure{"list_beyond_32_MiB",
                    [](RunFixture& f) {
                      // One byte over 32 MiB is reported as a transmission error, while exactly 32
                      // MiB passes.
                      f.server.Serve("/autoupdate/version_list.vmq", std::string((32 << 20) + 1, ' '));
                    },
                    L"Retrieving information from update server ... failed\r\nError: Transmission error occurred.\r\n"},
        ListFailure{"local_copy_not_writable",
                    [](RunFixture& f) {
                      // An empty list is published so the download itself succeeds.
                      f.PublishList({});
                      // A folder stands where the local copy of the list would be written, so
                      // writing it fails.
                      std::filesystem::create_directories(f.Data("Update/version_list.vmq"));
                    },
                    L"Retrieving information from update server ... failed\r\nError: Couldn't write file.\r\n"},
        ListFailure{"local_copy_unreadable",
                    [](RunFixture& f) {
                      f.PublishList({});
                      // The download succeeds, but opening the local copy fails, so the error
                      // appears in the checking step instead of the retrieving step.
                      f.platform.FailOn(FakePlatform::Operation::OpenForReading,
                                        f.DataPrefix() + L"Update\\version_list.vmq");
                    },
                    L"Retrieving information from update server ... ok\r\nChecking available updates ... "
                    L"failed\r\nError: Script file not readable.\r\n"},
        ListFailure{"field_without_value",
                    [](RunFixture& f) {
                      // A version tag followed by another tag instead of a value is the case
                      // reported as "Update information incorrect".
                      f.server.Serve("/autoupdate/version_list.vmq", "<update><version><name>x</update>");
                    },
                    L"Retrieving information from update server ... ok\r\nChecking available updates ... "
                    L"failed\r\nError: Update information incorrect.\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UpdateRunTest, RegistryFailureIsReportedInEnglishEvenOnAGermanInstallation) {
  MessageCatalogue english = Catalogue();
  // Written without a section header.
  WriteFileBytes(Data("TOMBAL.INI"), "Sprache=deutsch\r\n");
  // The registry holds only InstallPathPrg, which is not enough: the run aborts at once and shows
  // the English error and the reinstall hint.
  platform.registry = {{L"InstallPathPrg", FromUtf8(Prg())}};

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunAborted);

  EXPECT_EQ(window.Transcript(),
            L"Error: Registry key read failure\r\nPlease re-install TOMBAL Version 5.05 or higher.\r\n");
  // The run stops before any wait, unlike every run that reaches the server.
  EXPECT_TRUE(platform.waits.empty());
  Catalogue() = english;
}

TEST_F(UpdateRunTest, MissingOrEmptyUpdateIniAbortsBeforeTheServerIsAsked) {
  const std::wstring start = L"Online update version: 1.3\r\nThe update procedure is in preparation ...\r\n";
  // Without Update.ini the run reports a damaged configuration file.
  std::filesystem::remove(Data("Update/Update.ini"));
  EXPECT_EQ(RunUpdate(platform, &window, {}), RunAborted);
  EXPECT_EQ(window.Transcript(), start + L"Error: Configuration file damaged.\r\n");

  // A fresh recorder, so the second transcript holds only the second run.
  WindowRecorder second;
  // An empty Update.ini is read but yields no version, which gives a different message.
  WriteFileBytes(Data("Update/Update.ini"), "");
  EXPECT_EQ(RunUpdate(platform, &second, {}), RunAborted);
  EXPECT_EQ(second.Transcript(), start + L"Error: Couldn't detect local version.\r\n");
  // Neither case contacts the server.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateRunTest, UpdatesListedNewestFirstAreInstalledOldestFirstAgainstTheVersionReadAtStart) {
  // Each package's script only sets a version, so these tests watch order and Update.ini rather
  // than files.
  WriteUpdateIni(16, "Update 16");
  for (int version : {17, 18, 19})
    PublishPackage("u" + std::to_string(version) + ".zip", "<version>" + std::to_string(version) + "</version>");
  // Versions 15 and 16 are not newer than the 16 read at start and are skipped; 17, 18 and 19 come
  // in as listed, newest first.
  PublishList({{19, "Update 19", "u19.zip"}, {15, "Update 15", "u15.zip"}, {18, "Update 18", "u18.zip"},
               {16, "Update 16", "u16.zip"}, {17, "Update 17", "u17.zip"}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  // Fetched in ascending order, 17 to 19, and each gets its own log.
  EXPECT_EQ(RequestedPackages(), (std::vector<std::string>{"u17.zip", "u18.zip", "u19.zip"}));
  EXPECT_THAT(UpdateIni(), HasSubstr("version=19\r\ntextindex=3\r\ntext=Update 19\r\n"));
  for (int version : {17, 18, 19}) EXPECT_TRUE(IsRegularFile(Data("Update/Logs/" + std::to_string(version) + ".txt")));
}

TEST_F(UpdateRunTest, OlderEntryAfterANewerOneIsStillInstalledInReverseFileOrder) {
  WriteUpdateIni(16, "Update 16");
  PublishPackage("u17.zip", "<version>17</version>");
  PublishPackage("u18.zip", "<version>18</version>");
  PublishList({{17, "Update 17", "u17.zip"}, {18, "Update 18", "u18.zip"}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  // The list names 17 before 18, and the updates are taken in reverse list order, so 18 comes
  // first and 17 last, leaving version=17 in Update.ini.
  EXPECT_EQ(RequestedPackages(), (std::vector<std::string>{"u18.zip", "u17.zip"}));
  EXPECT_THAT(UpdateIni(), HasSubstr("version=17\r\n"));
}

TEST_F(UpdateRunTest, RestartStartsTheUpdaterClosesTheWindowAndLeavesTheRestForLater) {
  // Update 11's script asks for a restart; 12 is listed but must wait for the next run.
  PublishPackage("u11.zip", "<restart_update></restart_update><version>11</version>");
  PublishPackage("u12.zip", "<version>12</version>");
  PublishList({{12, "Update 12", "u12.zip"}, {11, "Update 11", "u11.zip"}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  // Only 11 is fetched; 12 stays for later.
  EXPECT_EQ(RequestedPackages(), (std::vector<std::string>{"u11.zip"}));
  // The restart adds a third wait of 4000 after the usual two.
  EXPECT_EQ(platform.waits, (std::vector<int>{6000, 2000, 4000}));
  ASSERT_EQ(platform.starts.size(), 1u);
  // update.exe is started from the program folder without waiting for it, and the window is then
  // asked to close.
  EXPECT_EQ(platform.starts[0].path, FromUtf8(Prg()) + L"update.exe");
  EXPECT_EQ(platform.starts[0].wait, ProgramWait::No);
  EXPECT_EQ(window.calls.back(), L"RequestClose");
  std::string log = LogBody(11);
  // The log of 11 records success first, then the restart note.
  EXPECT_THAT(log, EndsWith("Update installed successfully.\r\n\r\nRestart required ..."));
  EXPECT_THAT(UpdateIni(), HasSubstr("version=11\r\n"));
}

TEST_F(UpdateRunTest, UpdateNeedingWindows7StopsTheRunOnAnOlderSystem) {
  // The platform reports version 6.0, older than the Windows 7 SP1 the run asks for.
  platform.version = {6, 0, false};
  WriteUpdateIni(16, "Update 16");
  PublishPackage("u17.zip", "<version>17</version>");
  PublishPackage("u18.zip", "<version>18</version>");
  PublishList({{18, "Update 18", "u18.zip"}, {17, "Update 17", "u17.zip"}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunNeedsWindows7);

  // 17 installs; 18 is never requested, its log holds the Windows 7 message and the run returns
  // RunNeedsWindows7.
  EXPECT_EQ(RequestedPackages(), (std::vector<std::string>{"u17.zip"}));
  EXPECT_EQ(LogBody(18), "Unable to proceed update: requires at least Windows 7 SP1.");
  EXPECT_THAT(UpdateIni(), HasSubstr("version=17\r\n"));
}

TEST_F(UpdateRunTest, FailedUpdateKeepsTheEarlierOneInstalledAndRecorded) {
  PublishPackage("u11.zip", "<version>11</version>");
  // The script adds a file the package does not contain, so update 12 fails.
  PublishPackage("u12.zip", "<add><file>%usr%\\missing.dat</file></add>");
  PublishList({{12, "Update 12", "u12.zip"}, {11, "Update 11", "u11.zip"}});

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunAborted);

  // The failure leaves update 11 recorded in Update.ini; only 12's log ends with the abort note.
  EXPECT_THAT(UpdateIni(), HasSubstr("version=11\r\ntextindex=3\r\ntext=Update 11\r\n"));
  std::string log = LogBody(12);
  EXPECT_THAT(log, EndsWith("\r\nUpdate aborted!"));
}

}  // namespace
}  // namespace tombal::testing
