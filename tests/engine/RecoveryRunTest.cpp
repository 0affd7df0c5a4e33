/*
 * Tests the recovery stage of RunUpdate, which replays the update journal of an interrupted
 * attempt before anything is fetched. SetUp builds that leftover state: an added file, and a
 * program file replaced by the attempt's version whose old copy sits in the undo store. It also
 * leaves stray temporary files and publishes update 11, which adds maps/town.dat. Each test writes
 * a journal in the form Journal produces, runs the update and checks the transcript, the restored
 * and removed files and the recovery log. A failed recovery must abort the run and keep the
 * journal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/RunUpdate.h"
#include "platform/TextConversion.h"
#include "tests/engine/RunFixture.h"
#include "ui/MessageCatalogue.h"

namespace tombal::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::wstring kOpening = L"Online update version: 1.3\r\nThe update procedure is in preparation ...\r\n";
const std::wstring kInterrupted = L"\r\nThe last update was interrupted. Restoring the previous state ...";

// A product on which an attempt at update 11 was cut short after it had
// added maps/new.dat and replaced table.dat in the program folder.
class RecoveryRunTest : public RunFixture {
 public:
  void SetUp() override {
    RunFixture::SetUp();
    std::filesystem::create_directories(Data("maps"));
    std::filesystem::create_directories(Data("Update/Undo/11/system"));
    WriteFileBytes(Data("maps/new.dat"), "added by the attempt");
    // table.dat in the program folder holds the attempt's version; the undo store keeps the old
    // one with mode 0750, which the restore must bring back.
    WriteFileBytes(Prg("table.dat"), "table new");
    WriteFileBytes(Data("Update/Undo/11/system/table.dat"), "table old");
    std::filesystem::permissions(Data("Update/Undo/11/system/table.dat"), std::filesystem::perms(0750));
    // Leftovers of the attempt, and a file that only looks like one.
    WriteFileBytes(Data("maps/.tombal-update-a1b2c3"), "half a file");
    WriteFileBytes(Data("Update/.tombal-update-Z9y8x7"), "half a journal");
    WriteFileBytes(Data("maps/.tombal-update-a1b2c"), "not ours");
    PublishPackage("u11.zip", "<add><file>%usr%\\maps\\town.dat</file></add>", {{"user/maps/town.dat", "town 11"}});
    PublishList({{11, "Update 11", "u11.zip"}});
  }

  // Spells paths as the journal holds them, the Data and Prg prefixes followed by backslashes;
  // more is appended after step 2 so a test can add later steps or config records.
  std::string Journal(const std::string& more = "") const {
    const std::string data = Data(), prg = Prg();
    return "TOMBAL update journal\r\nupdate 11\r\nname Update 11\r\nstep 1\r\nfile-added " + data +
           "maps\\new.dat\r\nstep 2\r\nundo-folder " + data + "Update\\Undo\r\nundo-folder " + data +
           "Update\\Undo\\11\r\nundo-folder " + data + "Update\\Undo\\11\\system\r\nundo-copy " + data +
           "Update\\Undo\\11\\system\\table.dat\r\nundo-copy-durable " + prg + "table.dat\r\n" + more;
  }
  void WriteJournal(const std::string& text) { WriteFileBytes(Data("Update/Update.journal"), text); }
};

TEST_F(RecoveryRunTest, InterruptedUpdateIsUndoneInItsOwnLogThenInstalledAgain) {
  // Step 3 names an undo copy that was never made; recovery must still succeed.
  WriteJournal(Journal("step 3\r\nundo-copy " + Data() + "Update\\Undo\\11\\user\\never.dat\r\n"));

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_THAT(window.Transcript(),
              StartsWith(kOpening + kInterrupted + L" ok\r\nRetrieving information from update server ... ok\r\n"));
  EXPECT_THAT(window.Transcript(), HasSubstr(L"Processing update ... ok\r\n"));
  EXPECT_FALSE(IsRegularFile(Data("maps/new.dat")));
  EXPECT_EQ(ReadFileBytes(Prg("table.dat")), "table old");
  EXPECT_EQ(FileMode(Prg("table.dat")), 0750u);
  EXPECT_EQ(ReadFileBytes(Data("maps/town.dat")), "town 11");
  EXPECT_FALSE(IsRegularFile(Data("Update/Update.journal")));
  EXPECT_FALSE(IsRegularFile(Data("maps/.tombal-update-a1b2c3")));
  EXPECT_FALSE(IsRegularFile(Data("Update/.tombal-update-Z9y8x7")));
  EXPECT_TRUE(IsRegularFile(Data("maps/.tombal-update-a1b2c")));
  // The store holds only what the new attempt wrote: nothing, as town.dat is new.
  EXPECT_FALSE(IsFolder(Data("Update/Undo")));

  // The recovery log is named after the update number with -recovery, apart from the install's own
  // log.
  const std::string log = ReadFileBytes(Data("Update/Logs/11-recovery.txt"));
  EXPECT_THAT(log, HasSubstr("|  Version  : Update 11\r\n"));
  EXPECT_THAT(log, HasSubstr("File recovered: " + Prg() + "table.dat\r\n"));
  EXPECT_THAT(log, HasSubstr("File removed: " + Data() + "maps\\new.dat\r\n"));
  EXPECT_THAT(log, HasSubstr("\r\nRecovery successful\r\n"));
}

TEST_F(RecoveryRunTest, GermanInstallationShowsTheRecoveryInGerman) {
  // The catalogue is process-wide, so the English one is saved here and put back at the end.
  MessageCatalogue english = Catalogue();
  WriteFileBytes(Data("TOMBAL.INI"), "Sprache=deutsch\r\n");
  WriteJournal(Journal());

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_THAT(window.Transcript(),
              StartsWith(L"Online Update Version: 1.3\r\nDer Update Vorgang wird vorbereitet ...\r\n"
                         L"\r\nDas letzte Update wurde unterbrochen. Der vorherige Zustand wird wiederhergestellt ..."
                         L" ok\r\n"));
  EXPECT_EQ(ReadFileBytes(Prg("table.dat")), "table old");
  Catalogue() = english;
}

// A recovery that cannot finish stops the run before anything else is
// touched, and leaves the journal for the next start.
TEST_F(RecoveryRunTest, FailedRecoveryStopsTheRunAndKeepsTheJournal) {
  struct Case {
    const char* name;
    std::function<void(RecoveryRunTest&)> arrange;
  };
  // Two ways a recovery cannot finish: the restore of table.dat cannot be written, or the
  // journal's update line is not a number.
  const Case cases[] = {
      {"restore cannot be written",
       [](RecoveryRunTest& test) {
         test.WriteJournal(test.Journal());
         test.platform.FailOn(FakePlatform::Operation::CreateForWriting, FromUtf8(test.Prg()) + L"table.dat");
       }},
      {"journal unreadable", [](RecoveryRunTest& test) { test.WriteJournal("TOMBAL update journal\r\nupdate x\r\n"); }},
  };
  // Taken once, since neither case may change Update.ini.
  const std::string iniBefore = UpdateIni();
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    WindowRecorder caseWindow;
    testCase.arrange(*this);

    EXPECT_EQ(RunUpdate(platform, &caseWindow, {}), RunAborted);

    EXPECT_EQ(caseWindow.Transcript(), kOpening + kInterrupted + L" failed\r\n");
    // Nothing is requested from the server once recovery has failed.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(IsRegularFile(Data("Update/Update.journal")));
    EXPECT_EQ(ReadFileBytes(Prg("table.dat")), "table new");
    EXPECT_EQ(UpdateIni(), iniBefore);
  }
  // Checked after both cases: the failed restore from the first case is recorded in update 11's
  // recovery log.
  EXPECT_THAT(ReadFileBytes(Data("Update/Logs/11-recovery.txt")),
              HasSubstr("Error: Couldn't recover file: " + Prg() + "table.dat\r\n\r\nRecovery failed\r\n"));
}

TEST_F(RecoveryRunTest, JournalOfAWrittenConfigurationOnlyGoes) {
  // Update.ini already says 11, matching the journal's config-written record.
  WriteUpdateIni(11, "Update 11");
  // With config-written the recovery only removes the journal: table.dat, new.dat and the undo
  // store stay, while stray temporary files are still cleared.
  WriteJournal(Journal("config-saved version=10\r\nconfig-written \r\n"));

  EXPECT_EQ(RunUpdate(platform, &window, {}), RunDone);

  EXPECT_THAT(window.Transcript(), StartsWith(kOpening + kInterrupted + L" ok\r\n"));
  // With version 11 already in Update.ini the list offers nothing newer, so the run reports None.
  EXPECT_THAT(window.Transcript(), HasSubstr(L"None\r\n"));
  EXPECT_EQ(ReadFileBytes(Prg("table.dat")), "table new");
  EXPECT_TRUE(IsRegularFile(Data("maps/new.dat")));
  EXPECT_TRUE(IsRegularFile(Data("Update/Undo/11/system/table.dat")));
  EXPECT_FALSE(IsRegularFile(Data("Update/Update.journal")));
  EXPECT_FALSE(IsRegularFile(Data("maps/.tombal-update-a1b2c3")));
}

}  // namespace
}  // namespace tombal::testing
