/*
 * Runs a three-step update on a MemoryPlatform whose journal file stops being creatable after a
 * set number of records. It checks that the run aborts, what the window and the log show, and that
 * the product files end as they were before. It also checks that the journal file is gone after an
 * installed and after a rolled-back update.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/UpdateRun.h"
#include "platform/TextConversion.h"
#include "tests/engine/MemoryProduct.h"

namespace tombal::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Adds a folder, adds a file into it and replaces a program: the three steps whose journal records
// the cases below cut short.
const char* const kScript =
    "<add><folder>%usr%\\newdir</folder></add>"
    "<add><file>%usr%\\newdir\\new.dat</file></add>"
    "<replace><file>%sys%\\main.bin</file></replace>";

class InstallerJournalTest : public MemoryProduct {
 protected:
  void SetUp() override {
    PublishPackage(kScript, {{"user/newdir/new.dat", "new data"}, {"system/main.bin", "new main program"}});
  }
  // The log of this run is read from the memory snapshot; an empty string stands for no log file.
  std::string Log(const MemoryPlatform& platform) const {
    const auto tree = platform.Snapshot();
    auto log = tree.find(FromUtf8(dir.Join("data/Update/Logs/11.txt")));
    return log == tree.end() ? std::string() : log->second.bytes;
  }
};

// The journal cannot be written at its n-th record: nothing that a crash
// could not undo is ever changed, and the update is rolled back.
TEST_F(InstallerJournalTest, UnwritableJournalStopsTheUpdateBeforeTheChangeItWouldRecord) {
  struct Case {
    const char* name;
    int recordsWritten;  // before the one that fails
    std::wstring windowEnd;
    std::string logLine;
  };
  const std::wstring failedWriting = L" failed\r\nError: Couldn't write file.\r\n";
  const std::wstring rolledBack = L"\r\nTrying to recover the old state ... ok\r\n";
  // With no record written the journal cannot begin, so the window shows no rollback; with eleven,
  // the steps are done and only the configuration update fails, so the whole update is rolled back
  // without a failed line.
  const Case cases[] = {
      {"journal cannot begin", 0, L"Processing update ..." + failedWriting, "Error: Update journal couldn't be written."},
      {"first step not recorded", 1, failedWriting + rolledBack,
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"new folder not recorded", 2, failedWriting + rolledBack,
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"added file not recorded", 4, failedWriting + rolledBack,
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"undo store folder not recorded", 6, failedWriting + rolledBack,
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"undo copy not recorded", 9, failedWriting + rolledBack,
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"durable undo copy not recorded", 10, failedWriting + rolledBack,
       "Undo file written: " + ToUtf8(data) + "Update\\Undo\\11\\system\\main.bin\r\n"
       "Error: Couldn't write the update journal\r\nRollback required and starting at the last step\r\n"},
      {"configuration not recorded", 11, rolledBack,
       "Updating configuration data\r\nCouldn't update configuration data. Rolling back the whole update\r\n"},
  };
  MemoryPlatform reference;
  InstallProduct(reference);
  const auto before = Product(State(reference));
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    MemoryPlatform platform;
    InstallProduct(platform);
    // Creating the journal fails at the record that follows testCase.recordsWritten written ones.
    platform.FailCreating(data + L"Update\\Update.journal", testCase.recordsWritten);
    WindowRecorder window;

    EXPECT_EQ(Run(platform, window), InstallAborted);

    EXPECT_THAT(window.Transcript(), EndsWith(testCase.windowEnd));
    EXPECT_THAT(Log(platform), HasSubstr(testCase.logLine));
    // Only the product part of the tree is compared with the state before the run.
    EXPECT_EQ(Product(State(platform)), before);
  }
}

TEST_F(InstallerJournalTest, JournalIsGoneAfterAnInstalledAndAfterARolledBackUpdate) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "rolled back" : "installed");
    MemoryPlatform platform;
    InstallProduct(platform);
    // A main.bin that cannot be created forces the rollback path.
    if (fails) platform.FailCreating(prg + L"main.bin");
    WindowRecorder window;

    EXPECT_EQ(Run(platform, window), fails ? InstallAborted : InstallOk);

    EXPECT_FALSE(platform.PathExists(data + L"Update\\Update.journal"));
  }
}

}  // namespace
}  // namespace tombal::testing
