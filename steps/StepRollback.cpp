/*
 * Reverses one carried-out step of an update script, using the copies the undo store keeps for
 * that update's version. UndoStep picks an undo procedure by command and object type. A written
 * file gets its copy back, an added file without a copy is deleted, and a removed file is
 * restored. An added folder is removed, and a removed folder is made again. Failures are shown in
 * the window and logged but never stop rollback; they only drop the closing "ok" log line.
 */
#include "steps/StepRollback.h"

#include "platform/CopyFileBytes.h"
#include "steps/StepExecutor.h"
#include "steps/StepPaths.h"

namespace tombal {

int StepRollback::UndoStep(const UpdateStep& step, std::int32_t version) {
  log_.WriteLog(L"Step data:\r\n=> " + step.command + L" -> " + step.objectType + L" -> " + step.value + L"\r\n");
  const bool add = step.command == L"add";
  const bool replace = step.command == L"replace";
  const bool remove = step.command == L"remove";
  bool endsNormally = true;
  if (add || replace || remove) {
    // A value outside the product's folders is never acted on: no target, and
    // an undo copy path that names the update's store folder, never a file.
    const auto derived = DeriveStepPaths(paths_, step.value, version);
    const std::wstring target = derived ? derived->fullPath : std::wstring();
    // With no derived paths, the undo copy path names the store folder, which FileExists counts as
    // missing, so no restore is attempted.
    const std::wstring undoCopy = derived ? derived->undoCopyPath : UndoFolderOf(paths_, version);
    if (step.objectType == L"file") {
      // "replace" arrives with deleteWithoutCopy false, so a replaced file without an undo copy is
      // left as it is; folder steps with "replace" do nothing.
      endsNormally = remove ? UndoFileRemoval(target, undoCopy) : UndoFileWrite(target, undoCopy, add);
    } else if (step.objectType == L"folder") {
      if (add) endsNormally = UndoFolderCreation(target);
      if (remove) endsNormally = UndoFolderRemoval(target);
    }
  }
  if (endsNormally) log_.WriteLog(L"Step processing ok\r\n\r\n");
  // The result is 0 whatever happened, so a failed undo never reaches the caller as an error.
  return 0;
}

bool StepRollback::UndoFileWrite(const std::wstring& target, const std::wstring& undoCopy, bool deleteWithoutCopy) {
  log_.WriteLog(L"Dest: " + target + L"\r\n");
  if (const auto restored = RestoreUndoCopy(target, undoCopy)) return *restored;
  log_.WriteLog(L"Undo file doesn't exist\r\n");
  if (!deleteWithoutCopy) return true;
  if (!platform_.DeleteFile(target)) {
    ShowFailure(MsgErrDeleteFile);
    log_.WriteLog(L"Error: Couldn't delete file, proceeding anyway\r\n");
    return false;
  }
  log_.WriteLog(L"File removed: " + target + L"\r\n");
  return true;
}

bool StepRollback::UndoFileRemoval(const std::wstring& target, const std::wstring& undoCopy) {
  log_.WriteLog(L"Dest: " + target + L"\r\n");
  if (!RestoreUndoCopy(target, undoCopy).has_value()) log_.WriteLog(L"Undo file doesn't exist\r\n");
  return true;
}

bool StepRollback::UndoFolderCreation(const std::wstring& target) {
  log_.WriteLog(L"Dest: " + target + L"\r\n");
  // The removal's outcome is only logged; a folder that cannot be removed still lets the step end
  // normally.
  log_.WriteLog(platform_.RemoveFolder(target) ? L"Folder removed\r\n" : L"Couldn't delete folder, proceeding anyway\r\n");
  return true;
}

bool StepRollback::UndoFolderRemoval(const std::wstring& target) {
  switch (platform_.MakeFolder(target)) {
    case MakeFolderResult::Created: log_.WriteLog(L"Created folder\r\n"); return true;
    // A folder that already exists meets the goal as well as a new one does.
    case MakeFolderResult::AlreadyExists: log_.WriteLog(L"Folder already exists\r\n"); return true;
    case MakeFolderResult::Failed: break;
  }
  ShowFailure(MsgErrCreateFolder);
  log_.WriteLog(L"Error: Couldn't create folder, proceeding anyway\r\n");
  return false;
}

std::optional<bool> StepRollback::RestoreUndoCopy(const std::wstring& target, const std::wstring& undoCopy) {
  if (!FileExists(platform_, undoCopy)) return std::nullopt;
  switch (CopyFileBytes(platform_, undoCopy, target)) {
    case CopyOk: log_.WriteLog(L"File recovered: " + target + L"\r\n"); return true;
    case CopySourceUnreadable:
      ShowFailure(MsgErrWriteFile);
      log_.WriteLog(L"Error: Couldn't read undo file, proceeding anyway\r\n");
      return false;
    // Any other copy outcome, such as a target that cannot be written, is reported as a write
    // failure.
    default:
      ShowFailure(MsgErrWriteFile);
      log_.WriteLog(L"Error: Couldn't create target file, proceeding anyway\r\n");
      return false;
  }
}

// The generic failure line goes to the window first, then the specific message.
void StepRollback::ShowFailure(MessageKey windowText) {
  window_.AddText(Msg(MsgFailed));
  window_.AddText(Msg(windowText));
}

}  // namespace tombal
