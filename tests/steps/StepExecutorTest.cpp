/*
 * Drives StepExecutor::ExecuteStep through a table of update steps, each in a fresh Sandbox whose
 * fake platform records waits, program starts and injected faults. SetUp zips a staging tree into
 * package.zip. The test applies the case's faults, runs the step, and compares the results with
 * the case: the log after the step-data line, the window texts, waits, program starts, named disk
 * entries and, where asked, the whole tree. Templates such as {prg}, {data} and {undo} in expected
 * texts are filled by the sandbox before comparing.
 */
#include "steps/StepExecutor.h"

#include <gtest/gtest.h>

#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "tests/steps/StepFixture.h"

namespace tombal::testing {
namespace {

using Op = FakePlatform::Operation;

// An expected program start: program is filled like the log templates, and parameters are compared
// as given.
struct Start {
  std::string program;  // template
  std::string parameters;
};

// One step and everything it must leave behind; fields left out expect nothing: no window text, no
// waits, no starts, and StepOk.
struct ExecuteCase {
  const char* name;
  // Three strings: the action, the object type ("file", "folder" or empty) and the path, which for
  // execute also carries the parameters.
  UpdateStep step;
  std::string log;  // after the "Step data" line; templates
  // Expected window texts in order: kExecutionOf then the program line for a started program, or
  // kFailed then the message naming the failure.
  std::vector<std::string> window = {};
  // StepFailedUnchanged when the step stopped before writing, StepFailedAfterWrite when extraction
  // from the package failed, StepRestartWanted for restart_update.
  int result = StepOk;
  // Paths below the sandbox root (data/... or prg/...) that must afterwards hold a file with the
  // given content and mode, a folder, or nothing.
  std::vector<Disk> disk = {};
  // Handed to sandbox.Apply before the step. For example, {DeleteFile, path, 3} makes the delete
  // fail three times, so the file goes on the fourth attempt.
  std::vector<Fault> faults = {};
  // Wait lengths in order: Waits(n) for n retries, and a single 1000 after an execute step starts
  // its program.
  std::vector<int> waits = {};
  // The text after the program's .exe is the parameter string with leading blanks and tabs
  // dropped. The window shows the full text. Cases with the .exe at position one, no .exe, a
  // backslash in the parameters or a folder type start nothing and log only the OK line.
  std::vector<Start> starts = {};
  // Makes the fake platform's start fail; the step still returns StepOk but logs a different
  // Result line.
  bool startFails = false;
  bool treeUnchanged = false;  // nothing below the sandbox may change
  // Names the undo folder: 12 in Update/Undo/12/user/maps, and 7 in the program-file case.
  std::int32_t version = 12;
};

void PrintTo(const ExecuteCase& c, std::ostream* out) { *out << c.name; }

// The undo copy of maps/town.dat for version 12; the undo store keeps "user" for %usr% files and
// "system" for %sys% files, below the data folder in both cases.
const std::string kTownUndo = "{undo}user\\maps\\town.dat";
// Logged after each failed extraction attempt, as in the extractor's own tests.
const std::string kRetryExtract = "Retry extractZippedFile\r\n";

// Path checks run before anything changes and fail with kConfigDamaged: fewer than 10 characters,
// %usr% or %sys% missing or not lowercase, a .. climbing out or back to %usr% itself, or an
// absolute or drive-letter remainder. An existing file is copied to the undo store before it is
// replaced or removed; failures until then return StepFailedUnchanged. Failed extraction returns
// StepFailedAfterWrite after 14 or 15 retries. A file or folder that will not delete is retried 15
// times, then skipped with StepOk.
const ExecuteCase kCases[] = {
    // Running programs.
    {.name = "ExecuteWithParameters",
     .step = {L"execute", L"file", L"%sys%\\tools\\setup.exe /S"},
     .log = "Target   : {prg}tools\\setup.exe\r\nParameter: /S\r\nResult   : 1 42\r\n" + kStepOk,
     .window = {kExecutionOf, "{prg}tools\\setup.exe /S\r\n ... "},
     .waits = {1000},
     .starts = {{"{prg}tools\\setup.exe", "/S"}}},
    {.name = "ExecuteUpperCaseWithoutParameters",
     .step = {L"execute", L"file", L"%sys%\\tools\\SETUP.EXE"},
     .log = "Target   : {prg}tools\\SETUP.EXE\r\nParameter: \r\nResult   : 1 42\r\n" + kStepOk,
     .window = {kExecutionOf, "{prg}tools\\SETUP.EXE\r\n ... "},
     .waits = {1000},
     .starts = {{"{prg}tools\\SETUP.EXE", ""}}},
    {.name = "ExecuteDropsLeadingBlanksOfParameters",
     .step = {L"execute", L"file", L"%sys%\\Setup.Exe \t -a  \"b c\" "},
     .log = "Target   : {prg}Setup.Exe\r\nParameter: -a  \"b c\" \r\nResult   : 1 42\r\n" + kStepOk,
     .window = {kExecutionOf, "{prg}Setup.Exe \t -a  \"b c\" \r\n ... "},
     .waits = {1000},
     .starts = {{"{prg}Setup.Exe", "-a  \"b c\" "}}},
    {.name = "ExecuteExeAtPositionTwo",
     .step = {L"execute", L"file", L"%sys%\\tools\\ab.exe"},
     .log = "Target   : {prg}tools\\ab.exe\r\nParameter: \r\nResult   : 1 42\r\n" + kStepOk,
     .window = {kExecutionOf, "{prg}tools\\ab.exe\r\n ... "},
     .waits = {1000},
     .starts = {{"{prg}tools\\ab.exe", ""}}},
    {.name = "ExecuteStartFails",
     .step = {L"execute", L"file", L"%sys%\\tools\\setup.exe"},
     .log = "Target   : {prg}tools\\setup.exe\r\nParameter: \r\nResult   : 0 2\r\n" + kStepOk,
     .window = {kExecutionOf, "{prg}tools\\setup.exe\r\n ... "},
     .waits = {1000},
     .starts = {{"{prg}tools\\setup.exe", ""}},
     .startFails = true},
    {.name = "ExecuteExeAtPositionOne", .step = {L"execute", L"file", L"%sys%\\tools\\a.exe"}, .log = kStepOk},
    {.name = "ExecuteExeAtPositionOneDirectlyInProgramFolder",
     .step = {L"execute", L"file", L"%sys%\\a.exe"},
     .log = kStepOk},
    {.name = "ExecuteWithoutExe", .step = {L"execute", L"file", L"%sys%\\tools\\readme.txt"}, .log = kStepOk},
    {.name = "ExecuteBackslashInParameters",
     .step = {L"execute", L"file", L"%sys%\\tools\\setup.exe /dir=D:\\x"},
     .log = kStepOk},
    {.name = "ExecuteFolderDoesNothing", .step = {L"execute", L"folder", L"x"}, .log = kStepOk},
    {.name = "ExecuteShortPath",
     .step = {L"execute", L"file", L"%sys%\\a.e"},
     .log = "Error: Path shorter than 10 characters\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged},
    {.name = "VersionDoesNothing", .step = {L"version", L"", L"17"}, .log = kStepOk, .treeUnchanged = true},
    {.name = "RestartUpdateAsksForRestart",
     .step = {L"restart_update", L"", L""},
     .log = kStepOk,
     .result = StepRestartWanted,
     .treeUnchanged = true},

    // Writing files from the package.
    {.name = "AddNewFile",
     .step = {L"add", L"file", L"%usr%\\new.dat"},
     .log = "Dest: {data}new.dat\r\nFile written (update data)\r\n" + kStepOk,
     .disk = {FileWith("data/new.dat", "new file\n", 0644), Nothing("data/Update")}},
    {.name = "ReplaceMissingFileMakesNoUndoCopy",
     .step = {L"replace", L"file", L"%usr%\\new.dat"},
     .log = "Dest: {data}new.dat\r\nFile written (update data)\r\n" + kStepOk,
     .disk = {FileWith("data/new.dat", "new file\n"), Nothing("data/Update")}},
    {.name = "ReplaceExistingFileKeepsUndoCopy",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") + "Undo file written: " + kTownUndo +
            "\r\nFile written (update data)\r\n" + kStepOk,
     .disk = {FileWith("data/maps/town.dat", "new town\n", 0644),
              FileWith("data/Update/Undo/12/user/maps/town.dat", "old town\n", 0600)}},
    {.name = "AddExistingFileKeepsUndoCopy",
     .step = {L"add", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") + "Undo file written: " + kTownUndo +
            "\r\nFile written (update data)\r\n" + kStepOk,
     .disk = {FileWith("data/maps/town.dat", "new town\n"), FileWith("data/Update/Undo/12/user/maps/town.dat", "old town\n")}},
    {.name = "ProgramFileUndoCopyBelowDataFolder",
     .step = {L"replace", L"file", L"%sys%\\data\\table.dat"},
     .log = "Dest: {prg}data\\table.dat\r\n" + CreatingUndoDirs("7\\system\\data") +
            "Undo file written: {data}Update\\Undo\\7\\system\\data\\table.dat\r\nFile written (update data)\r\n" +
            kStepOk,
     .disk = {FileWith("prg/data/table.dat", "new table\n"),
              FileWith("data/Update/Undo/7/system/data/table.dat", "old table\n"), Nothing("prg/Update")},
     .version = 7},
    {.name = "F3_TargetUnreadableForUndoCopy",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") +
            "Error: Couldn't open source file to create undo data\r\n",
     .window = {kFailed, kWriteFileError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/maps/town.dat", "old town\n"), FolderAt("data/Update/Undo/12/user/maps"),
              Nothing("data/Update/Undo/12/user/maps/town.dat")},
     .faults = {{Op::OpenForReading, "{data}maps\\town.dat", -1, 1}}},
    {.name = "F4_UndoCopyNotCreated",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") +
            "Error: Couldn't create undo target file\r\n",
     .window = {kFailed, kWriteFileError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/maps/town.dat", "old town\n"), Nothing("data/Update/Undo/12/user/maps/town.dat")},
     .faults = {{Op::CreateForWriting, kTownUndo}}},
    {.name = "F4_UndoStoreNotCreated",
     .step = {L"add", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") +
            "Error: Couldn't create undo target file\r\n",
     .window = {kFailed, kWriteFileError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/maps/town.dat", "old town\n"), Nothing("data/Update")},
     .faults = {{Op::MakeFolder, "{data}Update"}}},
    {.name = "F5_EntryNotInPackage",
     .step = {L"add", L"file", L"%usr%\\Maps\\town.dat"},
     .log = "Dest: {data}Maps\\town.dat\r\n" + Repeated(kRetryExtract, 14) +
            "Error: Zip error while unpacking file (update data)\r\n",
     .window = {kFailed, kOpenPackageError},
     .result = StepFailedAfterWrite,
     .disk = {Nothing("data/Maps")},
     .waits = Waits(14)},
    {.name = "F6_TargetFolderMissing",
     .step = {L"add", L"file", L"%usr%\\nofolder\\x.dat"},
     .log = "Dest: {data}nofolder\\x.dat\r\n" + Repeated(kRetryExtract, 15) +
            "Error: Couldn't create file (update data)\r\n",
     .window = {kFailed, kWriteFileError},
     .result = StepFailedAfterWrite,
     .disk = {Nothing("data/nofolder")},
     .waits = Waits(15)},
    {.name = "F6_TargetNotCreatedAfterUndoCopy",
     .step = {L"replace", L"file", L"%usr%\\maps\\town.dat"},
     .log = "Dest: {data}maps\\town.dat\r\n" + CreatingUndoDirs("12\\user\\maps") + "Undo file written: " + kTownUndo +
            "\r\n" + Repeated(kRetryExtract, 15) + "Error: Couldn't create file (update data)\r\n",
     .window = {kFailed, kWriteFileError},
     .result = StepFailedAfterWrite,
     .disk = {FileWith("data/maps/town.dat", "old town\n"), FileWith("data/Update/Undo/12/user/maps/town.dat", "old town\n")},
     .faults = {{Op::CreateForWriting, "{data}maps\\town.dat"}},
     .waits = Waits(15)},

    // Deleting files.
    {.name = "RemoveFileKeepsUndoCopy",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\n" + CreatingUndoDirs("12\\user") + "Undo file written: {undo}user\\old.txt\r\n" +
            "File removed\r\n" + kStepOk,
     .disk = {Nothing("data/old.txt"), FileWith("data/Update/Undo/12/user/old.txt", "old text\n", 0640)}},
    {.name = "RemoveMissingFile",
     .step = {L"remove", L"file", L"%usr%\\gone.txt"},
     .log = "Dest: {data}gone.txt\r\nFile does not exist\r\n" + kStepOk,
     .disk = {Nothing("data/Update")}},
    {.name = "RemoveFolderAsFileCountsAsMissing",
     .step = {L"remove", L"file", L"%usr%\\emptydir"},
     .log = "Dest: {data}emptydir\r\nFile does not exist\r\n" + kStepOk,
     .disk = {FolderAt("data/emptydir")}},
    {.name = "RemoveFileDeletedOnFourthAttempt",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\n" + CreatingUndoDirs("12\\user") + "Undo file written: {undo}user\\old.txt\r\n" +
            Repeated("Retry remove file\r\n", 3) + "File removed\r\n" + kStepOk,
     .disk = {Nothing("data/old.txt")},
     .faults = {{Op::DeleteFile, "{data}old.txt", 3}},
     .waits = Waits(3)},
    {.name = "RemoveFileNeverDeleted",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\n" + CreatingUndoDirs("12\\user") + "Undo file written: {undo}user\\old.txt\r\n" +
            Repeated("Retry remove file\r\n", 15) + "Error: Couldn't delete file, proceeding anyway\r\n",
     .disk = {FileWith("data/old.txt", "old text\n"), FileWith("data/Update/Undo/12/user/old.txt", "old text\n")},
     .faults = {{Op::DeleteFile, "{data}old.txt"}},
     .waits = Waits(15)},
    {.name = "F7_UndoStoreFolderNotCreated",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\nCreating undo dir: {data}Update\r\nCreating undo dir: {data}Update\\Undo\r\n"
            "Creating undo dir: {data}Update\\Undo\\12\r\nError: Couldn't create folder\r\n",
     .window = {kFailed, kCreateFolderError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/old.txt", "old text\n"), Nothing("data/Update/Undo/12")},
     .faults = {{Op::MakeFolder, "{data}Update\\Undo\\12"}}},
    {.name = "F8_FileUnreadableForUndoCopy",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\n" + CreatingUndoDirs("12\\user") +
            "Error: Couldn't open source file to create undo data\r\n",
     .window = {kFailed, kDeleteFileError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/old.txt", "old text\n"), Nothing("data/Update/Undo/12/user/old.txt")},
     .faults = {{Op::OpenForReading, "{data}old.txt", -1, 1}}},
    {.name = "F9_UndoCopyNotCreated",
     .step = {L"remove", L"file", L"%usr%\\old.txt"},
     .log = "Dest: {data}old.txt\r\n" + CreatingUndoDirs("12\\user") + "Error: Couldn't create undo target file\r\n",
     .window = {kFailed, kDeleteFileError},
     .result = StepFailedUnchanged,
     .disk = {FileWith("data/old.txt", "old text\n"), Nothing("data/Update/Undo/12/user/old.txt")},
     .faults = {{Op::CreateForWriting, "{undo}user\\old.txt"}}},

    // Folders.
    {.name = "AddFolder",
     .step = {L"add", L"folder", L"%usr%\\newdir"},
     .log = "Created folder\r\n" + kStepOk,
     .disk = {FolderAt("data/newdir")}},
    {.name = "AddFolderOfExactlyTenCharacters",
     .step = {L"add", L"folder", L"%usr%\\a.bc"},
     .log = "Created folder\r\n" + kStepOk,
     .disk = {FolderAt("data/a.bc")}},
    {.name = "AddFolderWithDotsInItsName",
     .step = {L"add", L"folder", L"%usr%\\..maps"},
     .log = "Created folder\r\n" + kStepOk,
     .disk = {FolderAt("data/..maps")}},
    {.name = "AddExistingFolder",
     .step = {L"add", L"folder", L"%usr%\\maps"},
     .log = "Using existing folder\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "AddFolderWhereAFileIs",
     .step = {L"add", L"folder", L"%usr%\\old.txt"},
     .log = "Using existing folder\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "F10_FolderNotCreated",
     .step = {L"add", L"folder", L"%usr%\\newdir"},
     .log = "Error: Couldn't create folder\r\n",
     .window = {kFailed, kCreateFolderError},
     .result = StepFailedUnchanged,
     .faults = {{Op::MakeFolder, "{data}newdir"}},
     .treeUnchanged = true},
    {.name = "F10_ParentFolderMissing",
     .step = {L"add", L"folder", L"%usr%\\nothere\\sub"},
     .log = "Error: Couldn't create folder\r\n",
     .window = {kFailed, kCreateFolderError},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "RemoveEmptyFolder",
     .step = {L"remove", L"folder", L"%usr%\\emptydir"},
     .log = "Folder removed\r\n" + kStepOk,
     .disk = {Nothing("data/emptydir")}},
    {.name = "RemoveFolderOnSecondAttempt",
     .step = {L"remove", L"folder", L"%usr%\\emptydir"},
     .log = "Retry remove folder\r\nFolder removed\r\n" + kStepOk,
     .disk = {Nothing("data/emptydir")},
     .faults = {{Op::RemoveFolder, "{data}emptydir", 1}},
     .waits = Waits(1)},
    {.name = "RemoveMissingFolder",
     .step = {L"remove", L"folder", L"%usr%\\gone"},
     .log = "Folder does not exist\r\n" + kStepOk,
     .treeUnchanged = true},
    {.name = "RemoveFolderThatIsNotEmpty",
     .step = {L"remove", L"folder", L"%usr%\\maps"},
     .log = Repeated("Retry remove folder\r\n", 15) + "Error: Couldn't delete folder, proceeding anyway\r\n",
     .waits = Waits(15),
     .treeUnchanged = true},
    {.name = "ReplaceFolderChecksThePathOnly",
     .step = {L"replace", L"folder", L"%usr%\\maps"},
     .log = kStepOk,
     .treeUnchanged = true},

    // Path checks: before anything changes.
    {.name = "F1_ShortPath",
     .step = {L"add", L"file", L"%usr%\\a.b"},
     .log = "Error: Path shorter than 10 characters\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "F1_ShortPathOfFolderReplace",
     .step = {L"replace", L"folder", L"%usr%\\a"},
     .log = "Error: Path shorter than 10 characters\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "F1_ShortPathWithoutObjectType",
     .step = {L"remove", L"", L"x"},
     .log = "Error: Path shorter than 10 characters\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "F2_PrefixInWrongCase",
     .step = {L"add", L"file", L"%USR%\\maps\\town.dat"},
     .log = "Error: Path missing %usr% or %sys%\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "F2_PrefixMissingOfFolderReplace",
     .step = {L"replace", L"folder", L"maps\\town.dat"},
     .log = "Error: Path missing %usr% or %sys%\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "ParentSegmentAddsNoFileOutside",
     .step = {L"add", L"file", L"%usr%\\..\\outside.txt"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "ParentSegmentsReplaceNoFileOutside",
     .step = {L"replace", L"file", L"%usr%\\maps\\..\\..\\outside.txt"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "ParentSegmentWithSlashesRemovesNoFileOutside",
     .step = {L"remove", L"file", L"%sys%/../outside.txt"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "TrailingParentSegmentRemovesNoFolder",
     .step = {L"remove", L"folder", L"%usr%\\emptydir\\.."},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "AbsolutePathWithBackslash",
     .step = {L"remove", L"file", L"%usr%\\\\tmp\\gone.txt"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "AbsolutePathWithSlash",
     .step = {L"add", L"folder", L"%usr%\\/tmp/newdir"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "DriveLetterPath",
     .step = {L"add", L"file", L"%usr%\\C:\\new.dat"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
    {.name = "ExecuteOutsideTheProduct",
     .step = {L"execute", L"file", L"%sys%\\..\\tools\\setup.exe"},
     .log = "Error: Path leaves the product folder\r\n",
     .window = {kFailed, kConfigDamaged},
     .result = StepFailedUnchanged,
     .treeUnchanged = true},
};

// Each case gets its own fixture, so sandbox, package and fake platform start fresh.
class StepTable : public ::testing::TestWithParam<ExecuteCase> {
 protected:
  // nofolder/x.dat is in the package, so F6_TargetFolderMissing fails on the target folder rather
  // than the entry; no Maps folder with a capital M exists, so F5 fails on the entry name.
  void SetUp() override {
    PutFile(sandbox.Root("staging/user/maps/town.dat"), "new town\n");
    PutFile(sandbox.Root("staging/user/new.dat"), "new file\n");
    PutFile(sandbox.Root("staging/user/nofolder/x.dat"), "x\n");
    PutFile(sandbox.Root("staging/system/data/table.dat"), "new table\n");
    // zip runs inside staging, so stored names start with user/ or system/, matching what %usr%
    // and %sys% become in entry names.
    RunCommand("cd " + ShellQuoted(sandbox.Root("staging")) + " && zip -q -r ../package.zip .");
  }

  // The executor is built from this sandbox's members, so the sandbox must be declared first;
  // members are initialized in declaration order.
  Sandbox sandbox;
  StepExecutor executor{sandbox.platform, sandbox.paths, sandbox.logFile.log(), sandbox.window};
};

TEST_P(StepTable, Outcome) {
  const ExecuteCase& c = GetParam();
  sandbox.Apply(c.faults);
  sandbox.platform.startSucceeds = !c.startFails;
  // Taken after the faults are applied and before the step, so treeUnchanged compares only what
  // the step did.
  const auto before = SnapshotTree(sandbox.root.path());

  // The package path is passed wide; the version picks the undo folder's number.
  EXPECT_EQ(executor.ExecuteStep(c.step, FromUtf8(sandbox.Root("package.zip")), c.version), c.result);

  // Every log starts with the step-data line for the step, so the cases list only what follows;
  // Fill turns the templates into the sandbox's paths.
  EXPECT_EQ(sandbox.LogBody(), sandbox.Fill(StepDataLine(c.step) + c.log));
  std::vector<std::wstring> window;
  // Window texts are wide, so each expected template is filled and widened; an empty list means
  // the step showed nothing.
  for (const auto& text : c.window) window.push_back(sandbox.FillWide(text));
  EXPECT_EQ(sandbox.window.texts, window);
  // Waits must match in count and length: for example, one 1000 after a started program, or
  // Waits(15) when the retry limit runs out.
  EXPECT_EQ(sandbox.platform.waits, c.waits);
  // ASSERT, so the loop below never indexes past the recorded starts.
  ASSERT_EQ(sandbox.platform.starts.size(), c.starts.size());
  for (std::size_t i = 0; i < c.starts.size(); ++i) {
    EXPECT_EQ(sandbox.platform.starts[i].path, sandbox.FillWide(c.starts[i].program));
    EXPECT_EQ(sandbox.platform.starts[i].parameters, FromUtf8(c.starts[i].parameters));
    // Every program is started waiting for it to finish.
    EXPECT_EQ(sandbox.platform.starts[i].wait, ProgramWait::Yes);
  }
  // A failed start leaves nothing to wait for, so no program wait is counted; otherwise there is
  // one per start.
  EXPECT_EQ(sandbox.platform.programWaits, c.startFails ? 0 : static_cast<int>(c.starts.size()));
  // Checks only the paths the case names; everything else is covered by treeUnchanged where set.
  sandbox.ExpectDisk(c.disk);
  // Set where the step must touch nothing, such as failed path checks and existing folders; the
  // snapshot covers the whole sandbox root.
  if (c.treeUnchanged) {
    EXPECT_EQ(SnapshotTree(sandbox.root.path()), before);
  }
}

// One test per table row, named by its name field.
INSTANTIATE_TEST_SUITE_P(Steps, StepTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tombal::testing
