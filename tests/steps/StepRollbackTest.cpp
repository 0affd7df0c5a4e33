/*
 * Runs StepRollback::UndoStep once per table row inside a fresh Sandbox and compares everything it
 * leaves behind. That means the update log, the window texts, the fake platform's process calls
 * and the files on disk. Each row lays out extra files, arms platform faults, snapshots the tree,
 * undoes a single step with update number 12 and then checks its expectations. The rows cover
 * added, replaced and removed files and folders, steps with nothing to undo, values without a
 * recognised prefix, and values that would reach outside the product folders.
 */
#include "steps/StepRollback.h"

#include <gtest/gtest.h>

#include "tests/steps/StepFixture.h"

namespace tombal::testing {
namespace {

using Op = FakePlatform::Operation;

// One row of the undo table. before adds to the sandbox's fixed layout, and log holds the expected
// text after the Step data line, with Sandbox::Fill placeholders. window lists the expected window
// texts in order, after lists the paths to check, and treeUnchanged requires the whole tree to
// match its snapshot from before the rollback.
struct UndoCase {
  const char* name;
  UpdateStep step;
  std::vector<Disk> before = {};  // laid out before the rollback (files and folders)
  std::string log = {};           // after the "Step data" line; templates
  std::vector<std::string> window = {};
  std::vector<Disk> after = {};
  std::vector<Fault> faults = {};
  bool treeUnchanged = false;
};

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

// Undo copies live under data/Update/Undo/12/, with user/ for %usr% targets and system/ for %sys%
// targets, as the replaced table.dat row shows.
const std::string kTownUndo = "data/Update/Undo/12/user/maps/town.dat";
const std::string kGoneUndo = "data/Update/Undo/12/user/gone.txt";
// Expected when the value yields no target path: the Dest line stays empty and the undo copy
// counts as absent.
const std::string kNoTarget = "Dest: \r\nUndo file doesn't exist\r\n";

// Recovered files take the undo copy's bytes and mode; table.dat, for example, goes from 0755 back
// to 0640. The copy stays in the store afterwards. UndoStep returns 0 in every row. Failures log
// "proceeding anyway" and put kFailed plus an error in the window. Rows named Stops end without
// kStepOk, while failed restores of removed files still end with it. Prefixes are case-sensitive,
// so %USR% gives no target. A name beyond ISO 8859-1 shows as '?' in the log, while the disk keeps
// the real name.
const UndoCase kCases[] = {
    // Files.
    {.name = "AddedFileWithoutUndoCopyIsDeleted",
     .step = {L"add", L"file", L"%usr%\\new.dat"},
     .before = {FileWith("data/new.dat", "new\n")},
     .log = "Dest: {data}new.dat\r\nUndo file doesn't exist\r\nFile removed: {data}new.dat\r\n" + kStepOk,
     .after = {Nothing("data/new.dat")}},
    {.name = "AddedFileOverExistingIsRecovered",
     .step = {L"add", L"file", L"%usr%\\maps\\town.dat"},
     .before = {FileWith("data/maps/town.dat", "new town\n"), FileWith(kTownUndo, "old town\n", 0600)},
     .log = "Dest: {data}maps\\town.dat\r\nFile recovered: {data}maps\\town.dat\r\n" + kStepOk,
     .after = {FileWith("data/maps/town.dat", "old town\n", 0600), FileWith(kTownUndo, "old town\n")}},
    {.name = "ReplacedFileIsRecovered",
     .step = {L"replace", L"file", L"%sys%\\data\\table.dat"},
     .before = {FileWith("prg/data/table.dat", "new table\n", 0755),
                FileWith("data/Update/Undo/12/system/data/table.dat", "old table\n", 0640)},
     .log = "Dest: {prg}data\\table.dat\r\nFile recovered: {prg}data\\table.dat\r\n" + kStepOk,
     .after = {FileWith("prg/data/table.dat", "old table\n", 0640)}},
    {.name = "ReplacedFileWithoutUndoCopyStays",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\nUndo file doesn't exist\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "RemovedFileIsRecovered",
     .step = {L"remove", L"file", L"%usr%\\gone.txt"},
     .before = {FileWith(kGoneUndo, "gone text\n", 0640)},
     .log = "Dest: {data}gone.txt\r\nFile recovered: {data}gone.txt\r\n" + kStepOk,
     .after = {FileWith("data/gone.txt", "gone text\n", 0640)}},
    {.name = "RemovedFileNamedBeyondLatin1IsRecovered",
     .step = {L"remove", L"file", L"%usr%\\\u20ACuro.txt"},
     .before = {FileWith("data/Update/Undo/12/user/\xE2\x82\xACuro.txt", "euro\n")},
     .log = "Dest: {data}?uro.txt\r\nFile recovered: {data}?uro.txt\r\n" + kStepOk,
     .after = {FileWith("data/\xE2\x82\xACuro.txt", "euro\n")}},
    {.name = "RemovedFileThatNeverExisted",
     .step = {L"remove", L"file", L"%usr%\\gone.txt"},
     .log = "Dest: {data}gone.txt\r\nUndo file doesn't exist\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "AddedFileRestoreNotWrittenStops",
     .step = {L"add", L"file", L"%usr%\\maps\\town.dat"},
     .before = {FileWith("data/maps/town.dat", "new town\n"), FileWith(kTownUndo, "old town\n")},
     .log = "Dest: {data}maps\\town.dat\r\nError: Couldn't create target file, proceeding anyway\r\n",
     .window = {kFailed, kWriteFileError},
     .after = {FileWith("data/maps/town.dat", "new town\n")},
     .faults = {{Op::CreateForWriting, "{data}maps\\town.dat"}}},
    {.name = "ReplacedFileUndoCopyUnreadableStops",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .before = {FileWith("data/maps/town.dat", "new town\n"), FileWith(kTownUndo, "old town\n")},
     .log = "Dest: {data}maps\\town.dat\r\nError: Couldn't read undo file, proceeding anyway\r\n",
     .window = {kFailed, kWriteFileError},
     .after = {FileWith("data/maps/town.dat", "new town\n")},
     .faults = {{Op::OpenForReading, "{undo}user\\maps\\town.dat", -1, 1}}},
    {.name = "RemovedFileRestoreNotWrittenEndsNormally",
     .step = {L"remove", L"file", L"%usr%\\gone.txt"},
     .before = {FileWith(kGoneUndo, "gone text\n")},
     .log = "Dest: {data}gone.txt\r\nError: Couldn't create target file, proceeding anyway\r\n" + kStepOk,
     .window = {kFailed, kWriteFileError},
     .after = {Nothing("data/gone.txt")},
     .faults = {{Op::CreateForWriting, "{data}gone.txt"}}},
    {.name = "RemovedFileUndoCopyUnreadableEndsNormally",
     .step = {L"remove", L"file", L"%usr%\\gone.txt"},
     .before = {FileWith(kGoneUndo, "gone text\n")},
     .log = "Dest: {data}gone.txt\r\nError: Couldn't read undo file, proceeding anyway\r\n" + kStepOk,
     .window = {kFailed, kWriteFileError},
     .after = {Nothing("data/gone.txt")},
     .faults = {{Op::OpenForReading, "{undo}user\\gone.txt", -1, 1}}},
    {.name = "AddedFileThatCannotBeDeletedStops",
     .step = {L"add", L"file", L"%usr%\\new.dat"},
     .before = {FileWith("data/new.dat", "new\n")},
     .log = "Dest: {data}new.dat\r\nUndo file doesn't exist\r\nError: Couldn't delete file, proceeding anyway\r\n",
     .window = {kFailed, kDeleteFileError},
     .after = {FileWith("data/new.dat", "new\n")},
     .faults = {{Op::DeleteFile, "{data}new.dat"}}},

    // Folders.
    {.name = "AddedFolderStillHoldingFilesStays",
     .step = {L"add", L"folder", L"%usr%\\maps"},
     .log = "Dest: {data}maps\r\nCouldn't delete folder, proceeding anyway\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "AddedEmptyFolderIsRemoved",
     .step = {L"add", L"folder", L"%usr%\\emptydir"},
     .log = "Dest: {data}emptydir\r\nFolder removed\r\n" + kStepOk,
     .after = {Nothing("data/emptydir")}},
    {.name = "RemovedFolderIsCreatedAgain",
     .step = {L"remove", L"folder", L"%usr%\\gone"},
     .log = "Created folder\r\n" + kStepOk,
     .after = {FolderAt("data/gone")}},
    {.name = "RemovedFolderAlreadyThere",
     .step = {L"remove", L"folder", L"%usr%\\emptydir"},
     .log = "Folder already exists\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "RemovedFolderCannotBeCreatedStops",
     .step = {L"remove", L"folder", L"%usr%\\gone"},
     .log = "Error: Couldn't create folder, proceeding anyway\r\n",
     .window = {kFailed, kCreateFolderError},
     .faults = {{Op::MakeFolder, "{data}gone"}},
     .treeUnchanged = true},
    {.name = "RemovedFolderWithoutParentStops",
     .step = {L"remove", L"folder", L"%usr%\\nothere\\sub"},
     .log = "Error: Couldn't create folder, proceeding anyway\r\n",
     .window = {kFailed, kCreateFolderError},
     .treeUnchanged = true},
    {.name = "ReplacedFolderNeedsNothing",
     .step = {L"replace", L"folder", L"%usr%\\emptydir"},
     .log = kStepOk,
     .treeUnchanged = true},
    {.name = "UnknownObjectTypeNeedsNothing", .step = {L"add", L"", L"%usr%\\emptydir"}, .log = kStepOk, .treeUnchanged = true},

    // Steps without anything to undo.
    {.name = "ExecuteOnlyLogs", .step = {L"execute", L"file", L"%sys%\\tools\\setup.exe"}, .log = kStepOk, .treeUnchanged = true},
    {.name = "RestartOnlyLogs", .step = {L"restart_update", L"", L""}, .log = kStepOk, .treeUnchanged = true},
    {.name = "VersionOnlyLogs", .step = {L"version", L"", L"17"}, .log = kStepOk, .treeUnchanged = true},

    // Values without a prefix: no target, and the undo copy is never found,
    // even where the update's store folder exists.
    {.name = "NoPrefixAddedFile",
     .step = {L"add", L"file", L"%USR%\\maps\\town.dat"},
     .before = {FileWith(kTownUndo, "old town\n")},
     .log = kNoTarget + "Error: Couldn't delete file, proceeding anyway\r\n",
     .window = {kFailed, kDeleteFileError},
     .treeUnchanged = true},
    {.name = "NoPrefixReplacedFile",
     .step = {L"replace", L"file", L"maps\\town.dat"},
     .before = {FileWith(kTownUndo, "old town\n")},
     .log = kNoTarget + kStepOk,
     .treeUnchanged = true},
    {.name = "NoPrefixRemovedFile",
     .step = {L"remove", L"file", L"%usr"},
     .before = {FileWith(kTownUndo, "old town\n")},
     .log = kNoTarget + kStepOk,
     .treeUnchanged = true},
    {.name = "NoPrefixAddedFolder",
     .step = {L"add", L"folder", L"%USR%\\emptydir"},
     .log = "Dest: \r\nCouldn't delete folder, proceeding anyway\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "NoPrefixRemovedFolder",
     .step = {L"remove", L"folder", L"%USR%\\gone"},
     .log = "Error: Couldn't create folder, proceeding anyway\r\n",
     .window = {kFailed, kCreateFolderError},
     .treeUnchanged = true},

    // Values that reach outside the product are treated like values without
    // a prefix: nothing outside is deleted, restored or created.
    {.name = "OutsideAddedFileIsNotDeleted",
     .step = {L"add", L"file", L"%usr%\\..\\outside.txt"},
     .log = kNoTarget + "Error: Couldn't delete file, proceeding anyway\r\n",
     .window = {kFailed, kDeleteFileError},
     .treeUnchanged = true},
    {.name = "OutsideRemovedFileIsNotRestored",
     .step = {L"remove", L"file", L"%usr%\\..\\outside.txt"},
     .before = {FileWith("data/Update/Undo/12/outside.txt", "planted\n")},
     .log = kNoTarget + kStepOk,
     .treeUnchanged = true},
    {.name = "AbsoluteReplacedFileIsNotRestored",
     .step = {L"replace", L"file", L"%usr%\\\\outside.txt"},
     .before = {FileWith("data/Update/Undo/12/user/outside.txt", "planted\n")},
     .log = kNoTarget + kStepOk,
     .treeUnchanged = true},
    {.name = "OutsideAddedFolderIsNotRemoved",
     .step = {L"add", L"folder", L"%sys%\\..\\outsidedir"},
     .log = "Dest: \r\nCouldn't delete folder, proceeding anyway\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "OutsideRemovedFolderIsNotCreated",
     .step = {L"remove", L"folder", L"%usr%\\..\\newoutside"},
     .log = "Error: Couldn't create folder, proceeding anyway\r\n",
     .window = {kFailed, kCreateFolderError},
     .treeUnchanged = true},
};

class UndoTable : public ::testing::TestWithParam<UndoCase> {
 protected:
  Sandbox sandbox;
  // Declared after sandbox so that the platform, paths, log and window it receives already exist
  // when it is built.
  StepRollback rollback{sandbox.platform, sandbox.paths, sandbox.logFile.log(), sandbox.window};
};

TEST_P(UndoTable, Outcome) {
  const UndoCase& c = GetParam();
  // Folders from before are created empty, and files with mode 0 get 0644, so only rows that care
  // about permissions spell out a mode.
  for (const auto& item : c.before) {
    if (item.kind == Disk::Kind::Folder)
      PutFolder(sandbox.Root(item.path));
    else
      PutFile(sandbox.Root(item.path), item.bytes, item.mode ? item.mode : 0644);
  }
  // Faults are armed after the layout and before the snapshot. With succeedFirst 1, the first open
  // of the undo copy succeeds and later reads fail, which produces the expected "Couldn't read
  // undo file" line.
  sandbox.Apply(c.faults);
  const auto before = SnapshotTree(sandbox.root.path());

  // 12 must match the number in {undo} and in the Undo/12 paths of the table, or the expected
  // paths point at a different store folder.
  EXPECT_EQ(rollback.UndoStep(c.step, 12), 0);

  // The whole log is compared, so the step data line and every CRLF must match exactly.
  EXPECT_EQ(sandbox.LogBody(), sandbox.Fill(StepDataLine(c.step) + c.log));
  std::vector<std::wstring> window;
  // Window texts are widened after filling, so that placeholders compare in the window's wide
  // form.
  for (const auto& text : c.window) window.push_back(sandbox.FillWide(text));
  EXPECT_EQ(sandbox.window.texts, window);
  // No row, not even execute, may start or wait for a process during rollback.
  EXPECT_TRUE(sandbox.platform.starts.empty());
  EXPECT_TRUE(sandbox.platform.waits.empty());
  sandbox.ExpectDisk(c.after);
  // Rows that must leave nothing changed compare a full snapshot, which also catches stray files
  // that after does not list.
  if (c.treeUnchanged) {
    EXPECT_EQ(SnapshotTree(sandbox.root.path()), before);
  }
}

// Row names become test names, so each must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Steps, UndoTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal::testing
