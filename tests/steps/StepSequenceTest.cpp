/*
 * Runs whole updates against a sandbox and checks that they can be undone: StepExecutor carries
 * out the steps one after another from a zip package, then StepRollback undoes them newest first,
 * and snapshots of the data and program trees are compared with those taken before. The fixture
 * places the program tree under prg in SetUp, and MakePackage zips a staging folder into
 * package.zip. Execute runs one step against that package under update number 12, which UndoStep
 * is given too and which names the undo store checked at the end. A second test runs a delivered
 * script for real and checks its arguments, the wait and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "steps/StepExecutor.h"
#include "steps/StepRollback.h"
#include "tests/steps/StepFixture.h"

namespace tombal::testing {
namespace {

// Whole updates: steps carried out in order, then undone newest first as the
// installer does after a failure.
class StepSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seeded files get different modes so that the snapshot comparison fails on a rollback
    // that restores the bytes but not the permission bits.
    PutFile(sandbox.Root("prg/bin/tool.sh"), "#!/bin/sh\necho old\n", 0700);
    PutFile(sandbox.Root("prg/manual/readme.txt"), "read me\n");
    PutFile(sandbox.Root("prg/keep.dat"), "keep\n", 0444);
  }

  void MakePackage(const std::vector<Disk>& entries) {
    // Entries keep their user/ or system/ prefix, which the checks below show lands under data and
    // prg.
    for (const auto& entry : entries) PutFile(sandbox.Root("staging/" + entry.path), entry.bytes, entry.mode);
    // Zipping from inside staging keeps entry names relative, such as "user/newdir/a.dat";
    // RunCommand fails the test if zip exits non-zero.
    RunCommand("cd " + ShellQuoted(sandbox.Root("staging")) + " && zip -q -r ../package.zip .");
  }

  int Execute(const UpdateStep& step) {
    // The number 12 must match the one given to UndoStep, because the undo store is kept under
    // data/Update/Undo/12.
    return executor.ExecuteStep(step, FromUtf8(sandbox.Root("package.zip")), 12);
  }

  // sandbox is declared before executor and rollback because members are initialised in
  // declaration order, and both take its platform, paths, log and window.
  Sandbox sandbox;
  StepExecutor executor{sandbox.platform, sandbox.paths, sandbox.logFile.log(), sandbox.window};
  StepRollback rollback{sandbox.platform, sandbox.paths, sandbox.logFile.log(), sandbox.window};
};

// name labels the test instance; step is appended as the last step of the script; result is what
// ExecuteStep must return for it.
struct FailingStep {
  const char* name;
  UpdateStep step;
  int result;
};

// With this overload gtest prints only the case name for a failing parameter, not the raw bytes of
// the struct.
void PrintTo(const FailingStep& c, std::ostream* out) { *out << c.name; }

class FailedUpdate : public StepSequence, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailedUpdate, RollbackRestoresEveryByteAndMode) {
  // user/missing/x.dat is packaged, but no step ever creates the %usr%\missing folder, so the
  // first parameter case fails when it tries to place that file.
  MakePackage({FileWith("user/newdir/a.dat", "a\n", 0644), FileWith("user/newdir/b.dat", "b\n", 0600),
               FileWith("system/bin/tool.sh", "#!/bin/sh\necho new\n", 0755),
               FileWith("user/maps/town.dat", "new town\n", 0644), FileWith("user/missing/x.dat", "x\n", 0644)});
  // Folders are added before their files and removed after them, so each step finds what it needs,
  // and undoing in reverse keeps that order.
  std::vector<UpdateStep> script = {
      {L"add", L"folder", L"%usr%\\newdir"},
      {L"add", L"file", L"%usr%\\newdir\\a.dat"},
      {L"add", L"file", L"%usr%\\newdir\\b.dat"},
      {L"add", L"file", L"%sys%\\bin\\tool.sh"},
      {L"replace", L"file", L"%usr%\\maps\\town.dat"},
      {L"remove", L"file", L"%usr%\\old.txt"},
      {L"remove", L"file", L"%sys%\\manual\\readme.txt"},
      {L"remove", L"folder", L"%sys%\\manual"},
      {L"add", L"folder", L"%usr%\\maps"},
      GetParam().step,
  };
  // Both snapshots are taken before any step runs, so they are the state the rollback must bring
  // back.
  const auto data = SnapshotTree(sandbox.Root("data"));
  const auto program = SnapshotTree(sandbox.Root("prg"));

  // failed counts the steps that succeed; the loop stops at the first other result, leaving failed
  // as the index of that step and result as its code, e.g. 9 of 10 steps succeed → failed = 9.
  std::size_t failed = 0;
  int result = StepOk;
  while (failed < script.size() && (result = Execute(script[failed])) == StepOk) ++failed;
  // Only the appended parameter step may fail; every earlier step must have returned StepOk.
  ASSERT_EQ(failed, script.size() - 1);
  ASSERT_EQ(result, GetParam().result);
  // The update did change the product before it failed.
  EXPECT_EQ(FileMode(sandbox.Root("prg/bin/tool.sh")), 0755u);
  EXPECT_EQ(ReadFileBytes(sandbox.Root("data/newdir/b.dat")), "b\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.Root("prg/manual")));
  EXPECT_FALSE(std::filesystem::exists(sandbox.Root("data/old.txt")));

  // A failure after writing rolls back from the failed step, else from the one before.
  const std::size_t first = result == StepFailedAfterWrite ? failed : failed - 1;
  // i starts one above first and is decremented in the test, so it visits first down to 0 and
  // never wraps below zero as an unsigned count.
  for (std::size_t i = first + 1; i-- > 0;) EXPECT_EQ(rollback.UndoStep(script[i], 12), 0);

  // "/Update" is skipped because the undo store lives there and is kept, as checked below.
  EXPECT_EQ(SnapshotTree(sandbox.Root("data"), "/Update"), data);
  EXPECT_EQ(SnapshotTree(sandbox.Root("prg")), program);
  EXPECT_FALSE(std::filesystem::exists(sandbox.Root("data/newdir")));
  EXPECT_TRUE(IsFolder(sandbox.Root("data/Update/Undo/12"))) << "the undo store is kept";
}

// Two ways for the last step to fail: its target folder was never created (after writing), or its
// path uses the placeholder in capitals, which the expected result shows is refused before
// anything changes.
INSTANTIATE_TEST_SUITE_P(
    LastStep, FailedUpdate,
    ::testing::Values(FailingStep{"TargetFolderMissing", {L"add", L"file", L"%usr%\\missing\\x.dat"}, StepFailedAfterWrite},
                      FailingStep{"PathCheckFails", {L"add", L"file", L"%USR%\\x.dat"}, StepFailedUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

// A program delivered by the update runs from the program folder with its
// parameters split, and the step returns only once it has ended.
TEST_F(StepSequence, ProgramFromThePackageRunsAndIsWaitedFor) {
  // The script writes a .part file and then renames it, so the marker only ever appears complete,
  // once the script has finished.
  const std::string marker = sandbox.Root("marker.txt");
  // The script sleeps 0.2 s and then prints each argument on its own line; mode 0755 makes it
  // executable for the real start.
  MakePackage({FileWith("system/tools/setup.exe",
                        "#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$@\" > " + ShellQuoted(marker + ".part") + " && mv " +
                            ShellQuoted(marker + ".part") + " " + ShellQuoted(marker) + "\n",
                        0755)});
  // The fake starts real programs here instead of only recording the start.
  sandbox.platform.runStartedPrograms = true;

  // The program must first be delivered into prg/tools by an add step before it can be executed.
  ASSERT_EQ(Execute({L"add", L"file", L"%sys%\\tools\\setup.exe"}), StepOk);
  // Everything after the path is the parameter string; the quotes keep "two words" as a single
  // argument.
  EXPECT_EQ(Execute({L"execute", L"file", L"%sys%\\tools\\setup.exe /S \"two words\" last"}), StepOk);

  // The marker already holding all three arguments when the step returns shows the step waited for
  // the 0.2 s script.
  EXPECT_EQ(ReadFileBytes(marker), "/S\ntwo words\nlast\n");
  // One wait for the program and one 1000 ms sleep are recorded by the platform.
  EXPECT_EQ(sandbox.platform.programWaits, 1);
  EXPECT_EQ(sandbox.platform.waits, std::vector<int>{1000});
  // The log body holds the result line followed by the success line with CRLF endings, then a
  // blank line.
  EXPECT_NE(sandbox.LogBody().find("Result   : 1 42\r\nStep processing ok\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tombal::testing
