/*
 * Undoes an interrupted update from its journal: leftovers go first, then, unless the
 * configuration was written, records are undone newest first, folders synced, undo copies and
 * folders deleted and synced again, and finally the journal is removed; each helper counts an
 * already-done action as success.
 */
#include "engine/JournalRecovery.h"

#include "engine/Leftovers.h"
#include "platform/CopyFileBytes.h"
#include "platform/TextConversion.h"
#include "steps/StepExecutor.h"

namespace tombal {

namespace {

using Kind = JournalRecord::Kind;

bool Has(const JournalContents& contents, Kind kind) {
  for (const auto& record : contents.records)
    if (record.kind == kind) return true;
  return false;
}

// The copy a durable-copy record speaks of: the last one announced before it.
std::wstring UndoCopyBefore(const JournalContents& contents, std::size_t index) {
  // Looks backwards from the record before index; e.g. [UndoCopyWritten a, UndoCopyWritten b,
  // UndoCopyDurable] at index 2 gives b, and none before gives an empty string.
  while (index-- > 0)
    if (contents.records[index].kind == Kind::UndoCopyWritten) return contents.records[index].value;
  return L"";
}

}  // namespace

bool JournalRecovery::Recover(const JournalContents& contents) {
  // Leftovers are cleared in every folder the journal touched and below the undo store, whether or
  // not the update completed.
  for (const auto& folder : TouchedFolders(dataFolder_, contents)) RemoveLeftovers(platform_, folder);
  RemoveLeftoversBelow(platform_, dataFolder_ + L"Update\\Undo");
  if (Has(contents, Kind::ConfigWritten)) {
    log_.WriteLog(L"The update was complete, its configuration written.\r\n");
  } else {
    log_.WriteLog(L"Rolling back the interrupted update\r\n");
    // Stops at the first failure and keeps the journal, so the next start retries everything from
    // the beginning.
    if (!UndoProductChanges(contents)) return false;
    // Restored files must be on disk before the undo copies go.
    SyncFolders(contents);
    if (!RemoveUndoCopies(contents)) return false;
    // Syncing again makes the removals durable before the journal that lists them is deleted.
    SyncFolders(contents);
  }
  if (!RemoveJournal(platform_, dataFolder_)) return Failed(L"Error: Couldn't remove the update journal\r\n");
  log_.WriteLog(L"\r\nRecovery successful\r\n");
  return true;
}

bool JournalRecovery::UndoProductChanges(const JournalContents& contents) {
  // Newest first, so changes are undone in reverse order, e.g. a file added inside a folder the
  // attempt made is deleted before that folder is removed.
  for (std::size_t index = contents.records.size(); index-- > 0;) {
    if (!Undo(contents.records[index], UndoCopyBefore(contents, index))) return false;
  }
  return true;
}

bool JournalRecovery::Undo(const JournalRecord& record, const std::wstring& undoCopy) {
  switch (record.kind) {
    // Step records only mark progress in the log; other kinds, such as the undo-copy records, need
    // nothing undone here.
    case Kind::Step: log_.WriteLog(L"Step " + record.value + L"\r\n"); return true;
    case Kind::UndoCopyDurable: return RestoreFile(record.value, undoCopy);
    case Kind::FileAdded: return DeleteFileIfThere(record.value, L"File removed: ");
    case Kind::FolderMade: return RemoveFolderIfThere(record.value);
    case Kind::FolderRemoved: return MakeFolderAgain(record.value);
    case Kind::ConfigSaved: return RestoreConfig(record.value);
    default: return true;
  }
}

// A copy that is gone was restored and removed by an earlier recovery.
bool JournalRecovery::RestoreFile(const std::wstring& target, const std::wstring& undoCopy) {
  if (!FileExists(platform_, undoCopy)) {
    log_.WriteLog(L"Already recovered: " + target + L"\r\n");
    return true;
  }
  if (CopyFileBytes(platform_, undoCopy, target) != CopyOk)
    return Failed(L"Error: Couldn't recover file: " + target + L"\r\n");
  log_.WriteLog(L"File recovered: " + target + L"\r\n");
  return true;
}

bool JournalRecovery::RestoreConfig(const std::wstring& bytes) {
  // The record holds the old configuration text, turned back into Latin-1 bytes and put in place
  // only once written completely.
  auto file = platform_.CreateForWriting(dataFolder_ + L"Update\\Update.ini", OutputFile::Kind::ReplaceWhenComplete);
  if (!file || !file->Write(ToLatin1(bytes)) || !file->Commit())
    return Failed(L"Error: Couldn't recover configuration data\r\n");
  log_.WriteLog(L"Configuration data recovered\r\n");
  return true;
}

bool JournalRecovery::DeleteFileIfThere(const std::wstring& path, const wchar_t* doneLine) {
  // A missing path counts as done, so a repeated recovery passes this step.
  if (!platform_.PathExists(path)) return true;
  if (!platform_.DeleteFile(path)) return Failed(L"Error: Couldn't delete file: " + path + L"\r\n");
  log_.WriteLog(doneLine + path + L"\r\n");
  return true;
}

bool JournalRecovery::RemoveFolderIfThere(const std::wstring& folder) {
  if (!platform_.PathExists(folder)) return true;
  if (!platform_.RemoveFolder(folder)) return Failed(L"Error: Couldn't delete folder: " + folder + L"\r\n");
  log_.WriteLog(L"Folder removed: " + folder + L"\r\n");
  return true;
}

bool JournalRecovery::MakeFolderAgain(const std::wstring& folder) {
  // An existing folder counts as success so the step can be repeated; only a failure is logged as
  // an error.
  switch (platform_.MakeFolder(folder)) {
    case MakeFolderResult::Created: log_.WriteLog(L"Folder created: " + folder + L"\r\n"); return true;
    case MakeFolderResult::AlreadyExists: return true;
    case MakeFolderResult::Failed: break;
  }
  return Failed(L"Error: Couldn't create folder: " + folder + L"\r\n");
}

// The attempt's own copies and store folders, newest first.
bool JournalRecovery::RemoveUndoCopies(const JournalContents& contents) {
  for (std::size_t index = contents.records.size(); index-- > 0;) {
    const JournalRecord& record = contents.records[index];
    // Newest first: where a store folder was recorded before the copies written into it, the
    // copies are deleted before the folder is removed.
    if (record.kind == Kind::UndoCopyWritten && !DeleteFileIfThere(record.value, L"Undo file removed: "))
      return false;
    if (record.kind == Kind::UndoFolderMade && !RemoveFolderIfThere(record.value)) return false;
  }
  return true;
}

void JournalRecovery::SyncFolders(const JournalContents& contents) {
  for (const auto& folder : TouchedFolders(dataFolder_, contents)) platform_.SyncFolder(folder);
}

bool JournalRecovery::Failed(const std::wstring& logLine) {
  log_.WriteLog(logLine);
  log_.WriteLog(L"\r\nRecovery failed\r\n");
  return false;
}

}  // namespace tombal
