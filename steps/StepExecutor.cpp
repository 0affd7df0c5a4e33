/*
 * Carries out one update step. The step's command and object type are mapped to an action and the
 * step's path is checked; then it runs a program, writes a file from the package, deletes a file,
 * or makes or removes a folder. Before a file is overwritten or deleted an undo copy is written,
 * and the ChangeRecorder is told before a file is added or a folder is made or removed. Each
 * action returns an EarlyResult: nullopt lets ExecuteStep log success, while a value becomes the
 * step's result at once.
 */
#include "steps/StepExecutor.h"

#include "ui/MessageCatalogue.h"
#include "steps/PackageExtractor.h"
#include "steps/UndoStore.h"

namespace tombal {

namespace {

constexpr int kDeleteAttempts = 16;
constexpr int kRetryWaitMs = 125;
constexpr int kWaitBeforeProgramMs = 1000;

enum class Action { RunProgram, WriteFile, DeleteFile, CreateFolder, DeleteFolder, CheckPathOnly, Nothing };

// Commands and object types are compared exactly, letter case included. "execute" runs files only.
// "replace" on a folder, and "add", "replace" or "remove" on any other object type, only check the
// path. Any other command, such as "restart_update", does nothing and skips the path check.
Action ActionOf(const UpdateStep& step) {
  const bool file = step.objectType == L"file";
  const bool folder = step.objectType == L"folder";
  if (step.command == L"execute") return file ? Action::RunProgram : Action::Nothing;
  if (step.command == L"add" || step.command == L"replace") {
    if (file) return Action::WriteFile;
    if (folder) return step.command == L"add" ? Action::CreateFolder : Action::CheckPathOnly;
    return Action::CheckPathOnly;
  }
  if (step.command == L"remove") {
    if (file) return Action::DeleteFile;
    if (folder) return Action::DeleteFolder;
    return Action::CheckPathOnly;
  }
  return Action::Nothing;
}

// A failure ends the step at once: two window texts, one log line, its result.
struct Failure {
  // Shown after the common MsgFailed text.
  MessageKey windowText;
  const wchar_t* logLine;
  // StepFailedAfterWrite is used only when the package extraction fails; every other failure
  // leaves things unchanged.
  int result;
};

const Failure kPathTooShort{MsgErrConfigDamaged, L"Error: Path shorter than 10 characters\r\n", StepFailedUnchanged};
const Failure kPathPrefixMissing{MsgErrConfigDamaged, L"Error: Path missing %usr% or %sys%\r\n", StepFailedUnchanged};
const Failure kPathLeavesProduct{MsgErrConfigDamaged, L"Error: Path leaves the product folder\r\n",
                                 StepFailedUnchanged};
// The undo failures come in a writing form and a deleting form. They share their log lines but
// show the write or the delete window text.
const Failure kUndoSourceUnreadableForWriting{
    MsgErrWriteFile, L"Error: Couldn't open source file to create undo data\r\n", StepFailedUnchanged};
const Failure kUndoTargetNotWrittenForWriting{MsgErrWriteFile, L"Error: Couldn't create undo target file\r\n",
                                              StepFailedUnchanged};
const Failure kPackageEntryUnreadable{MsgErrOpenPackage, L"Error: Zip error while unpacking file (update data)\r\n",
                                      StepFailedAfterWrite};
const Failure kTargetNotWritten{MsgErrWriteFile, L"Error: Couldn't create file (update data)\r\n",
                                StepFailedAfterWrite};
// Used only when deleting; when writing, a missing undo folder is reported as an undo target not
// written.
const Failure kUndoFolderNotCreated{MsgErrCreateFolder, L"Error: Couldn't create folder\r\n", StepFailedUnchanged};
const Failure kUndoSourceUnreadableForDeleting{
    MsgErrDeleteFile, L"Error: Couldn't open source file to create undo data\r\n", StepFailedUnchanged};
const Failure kUndoTargetNotWrittenForDeleting{MsgErrDeleteFile, L"Error: Couldn't create undo target file\r\n",
                                               StepFailedUnchanged};
const Failure kFolderNotCreated{MsgErrCreateFolder, L"Error: Couldn't create folder\r\n", StepFailedUnchanged};
// Nothing is changed that a crash could not undo.
const Failure kNotRecorded{MsgErrWriteFile, L"Error: Couldn't write the update journal\r\n", StepFailedUnchanged};

int Fail(WindowOperations& window, UpdateLog& log, const Failure& failure) {
  window.AddText(Msg(MsgFailed));
  window.AddText(Msg(failure.windowText));
  log.WriteLog(failure.logLine);
  return failure.result;
}

// Only A to Z are lowered, which is enough to find ".exe" in any letter case.
std::wstring AsciiLowerCase(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

std::wstring WithoutLeadingWhiteSpace(const std::wstring& text) {
  const std::size_t start = text.find_first_not_of(L" \t\r\n\v\f");
  return start == std::wstring::npos ? std::wstring() : text.substr(start);
}

}  // namespace

// Existence is judged by opening the file for reading, so a file that exists but cannot be opened
// counts as absent.
bool FileExists(Platform& platform, const std::wstring& path) { return platform.OpenForReading(path) != nullptr; }

int StepExecutor::ExecuteStep(const UpdateStep& step, const std::wstring& packagePath, std::int32_t version) {
  log_.WriteLog(L"Step data:\r\n=> " + step.command + L" -> " + step.objectType + L" -> " + step.value + L"\r\n");
  // Read before CarryOut so that a restart request reaches the result; a restart_update step
  // itself performs no action.
  const bool restartWanted = step.command == L"restart_update";
  // Any value from CarryOut, failure or not, skips the success line and becomes the step's result.
  if (const EarlyResult early = CarryOut(step, packagePath, version)) return *early;
  log_.WriteLog(L"Step processing ok\r\n\r\n");
  return restartWanted ? StepRestartWanted : StepOk;
}

StepExecutor::EarlyResult StepExecutor::CarryOut(const UpdateStep& step, const std::wstring& packagePath,
                                                 std::int32_t version) {
  const Action action = ActionOf(step);
  if (action == Action::Nothing) return std::nullopt;
  // The path is checked before DeriveStepPaths, so only a path that passed reaches it.
  // CheckPathOnly actions end after this check, through the default branch below.
  switch (CheckStepPath(step.value)) {
    case PathCheck::TooShort: return Fail(window_, log_, kPathTooShort);
    case PathCheck::PrefixMissing: return Fail(window_, log_, kPathPrefixMissing);
    case PathCheck::LeavesProduct: return Fail(window_, log_, kPathLeavesProduct);
    case PathCheck::Ok: break;
  }
  const StepPaths paths = *DeriveStepPaths(paths_, step.value, version);
  switch (action) {
    case Action::RunProgram: return RunProgram(paths);
    case Action::WriteFile: return WriteFile(paths, packagePath);
    case Action::DeleteFile: return DeleteFile(paths);
    case Action::CreateFolder: return CreateFolder(paths);
    case Action::DeleteFolder: return DeleteFolder(paths);
    default: return std::nullopt;
  }
}

StepExecutor::EarlyResult StepExecutor::RunProgram(const StepPaths& paths) {
  // The search ignores ASCII case, but the name is cut from the original text. For example,
  // "Setup.EXE /q" runs "Setup.EXE" with the parameters "/q".
  const std::size_t exe = AsciiLowerCase(paths.namePart).find(L".exe");
  // A name with no ".exe", or with it before index 2 as in "a.exe", runs nothing, and the step
  // still succeeds.
  if (exe == std::wstring::npos || exe < 2) return std::nullopt;
  const std::wstring programName = paths.namePart.substr(0, exe + 4);
  const std::wstring parameters = WithoutLeadingWhiteSpace(paths.namePart.substr(exe + 4));
  log_.WriteLog(L"Target   : " + paths.folderPart + programName + L"\r\n");
  log_.WriteLog(L"Parameter: " + parameters + L"\r\n");
  window_.AddText(Msg(MsgExecutionOf));
  window_.AddText(paths.fullPath + L"\r\n ... ");
  platform_.Sleep(kWaitBeforeProgramMs);
  const StartedProgram program = platform_.StartProgram(paths.folderPart + programName, parameters, ProgramWait::Yes);
  // The program's exit is awaited but its exit code is not read. The logged result is the start
  // flag and the shell's instance code.
  if (program.started) platform_.WaitForProgram(program);
  log_.WriteLog(L"Result   : " + std::to_wstring(program.started ? 1 : 0) + L" " +
                std::to_wstring(program.instanceCode) + L"\r\n");
  return std::nullopt;
}

StepExecutor::EarlyResult StepExecutor::WriteFile(const StepPaths& paths, const std::wstring& packagePath) {
  log_.WriteLog(L"Dest: " + paths.fullPath + L"\r\n");
  if (FileExists(platform_, paths.fullPath)) {
    // An existing file gets its undo copy before extraction may replace it; a new file is only
    // recorded.
    switch (WriteUndoCopy(platform_, log_, *recorder_, paths_.InstallPathData, paths, UndoVariant::ForWriting)) {
      case UndoCopyResult::SourceUnreadable: return Fail(window_, log_, kUndoSourceUnreadableForWriting);
      case UndoCopyResult::FolderNotCreated:
      case UndoCopyResult::TargetNotWritten: return Fail(window_, log_, kUndoTargetNotWrittenForWriting);
      case UndoCopyResult::NotRecorded: return Fail(window_, log_, kNotRecorded);
      case UndoCopyResult::Written: break;
    }
  } else if (!recorder_->FileWillBeAdded(paths.fullPath)) {
    return Fail(window_, log_, kNotRecorded);
  }
  // Extraction failures report StepFailedAfterWrite. Any result other than ExtractOk and
  // ExtractEntryUnreadable counts as a target not written.
  switch (ExtractFromPackage(platform_, log_, packagePath, paths.entryName, paths.fullPath)) {
    case ExtractOk: break;
    case ExtractEntryUnreadable: return Fail(window_, log_, kPackageEntryUnreadable);
    default: return Fail(window_, log_, kTargetNotWritten);
  }
  log_.WriteLog(L"File written (update data)\r\n");
  return std::nullopt;
}

StepExecutor::EarlyResult StepExecutor::DeleteFile(const StepPaths& paths) {
  log_.WriteLog(L"Dest: " + paths.fullPath + L"\r\n");
  // A file that is already gone counts as deleted.
  if (!FileExists(platform_, paths.fullPath)) {
    log_.WriteLog(L"File does not exist\r\n");
    return std::nullopt;
  }
  // The undo copy must be written and recorded before the file goes, or nothing is deleted.
  switch (WriteUndoCopy(platform_, log_, *recorder_, paths_.InstallPathData, paths, UndoVariant::ForDeleting)) {
    case UndoCopyResult::FolderNotCreated: return Fail(window_, log_, kUndoFolderNotCreated);
    case UndoCopyResult::SourceUnreadable: return Fail(window_, log_, kUndoSourceUnreadableForDeleting);
    case UndoCopyResult::TargetNotWritten: return Fail(window_, log_, kUndoTargetNotWrittenForDeleting);
    case UndoCopyResult::NotRecorded: return Fail(window_, log_, kNotRecorded);
    case UndoCopyResult::Written: break;
  }
  return RemoveWithRetries([&] { return platform_.DeleteFile(paths.fullPath); }, L"Retry remove file\r\n",
                           L"Error: Couldn't delete file, proceeding anyway\r\n", L"File removed\r\n");
}

StepExecutor::EarlyResult StepExecutor::CreateFolder(const StepPaths& paths) {
  // Any existing path that PathFound matches is reused, whether or not it is a folder.
  if (platform_.PathFound(paths.fullPath)) {
    log_.WriteLog(L"Using existing folder\r\n");
    return std::nullopt;
  }
  // The recorder is told before the folder is made. A folder that appears before MakeFolder runs
  // also fails the step.
  if (!recorder_->FolderWillBeMade(paths.fullPath)) return Fail(window_, log_, kNotRecorded);
  if (platform_.MakeFolder(paths.fullPath) != MakeFolderResult::Created) return Fail(window_, log_, kFolderNotCreated);
  log_.WriteLog(L"Created folder\r\n");
  return std::nullopt;
}

StepExecutor::EarlyResult StepExecutor::DeleteFolder(const StepPaths& paths) {
  if (!platform_.PathFound(paths.fullPath)) {
    log_.WriteLog(L"Folder does not exist\r\n");
    return std::nullopt;
  }
  // The removal is recorded first and, unlike a file deletion, takes no undo copy.
  if (!recorder_->FolderWillBeRemoved(paths.fullPath)) return Fail(window_, log_, kNotRecorded);
  return RemoveWithRetries([&] { return platform_.RemoveFolder(paths.fullPath); }, L"Retry remove folder\r\n",
                           L"Error: Couldn't delete folder, proceeding anyway\r\n", L"Folder removed\r\n");
}

// A file or folder still there after every attempt does not stop the update.
StepExecutor::EarlyResult StepExecutor::RemoveWithRetries(const std::function<bool()>& remove,
                                                          const wchar_t* retryLine, const wchar_t* giveUpLine,
                                                          const wchar_t* doneLine) {
  // remove is called up to 16 times, with a 125 ms wait after each failure but the last. A lasting
  // failure therefore gives up after 15 waits, about 1.9 s.
  for (int attempt = 1; !remove(); ++attempt) {
    if (attempt == kDeleteAttempts) {
      log_.WriteLog(giveUpLine);
      // Returning StepOk here bypasses ExecuteStep's success line, and the step counts as done
      // although the target remains.
      return StepOk;
    }
    platform_.Sleep(kRetryWaitMs);
    log_.WriteLog(retryLine);
  }
  log_.WriteLog(doneLine);
  return std::nullopt;
}

}  // namespace tombal
