#pragma once
#include <string>

#include "engine/UpdateJournal.h"
#include "log/UpdateLog.h"
#include "platform/Platform.h"

namespace tombal {

// Puts back the state from before an update attempt that a crash cut short,
// exactly as far as its journal says: only undo copies it recorded as durable
// are restored, what it added is deleted, its undo copies and store folders
// are removed, and nothing it did not reach is touched. When the journal
// says the new configuration was written, the update is complete and only
// the journal goes. Every action may be repeated, so a crash during recovery
// is recovered by the next start. Programs that the attempt started cannot
// be undone.
class JournalRecovery {
 public:
  JournalRecovery(Platform& platform, const std::wstring& dataFolder, UpdateLog& log)
      : platform_(platform), dataFolder_(dataFolder), log_(log) {}

  // True when the state is back and the journal removed.
  bool Recover(const JournalContents& contents);

 private:
  bool UndoProductChanges(const JournalContents& contents);
  bool RemoveUndoCopies(const JournalContents& contents);
  bool Undo(const JournalRecord& record, const std::wstring& undoCopy);
  bool RestoreFile(const std::wstring& target, const std::wstring& undoCopy);
  bool RestoreConfig(const std::wstring& bytes);
  bool DeleteFileIfThere(const std::wstring& path, const wchar_t* doneLine);
  bool RemoveFolderIfThere(const std::wstring& folder);
  bool MakeFolderAgain(const std::wstring& folder);
  void SyncFolders(const JournalContents& contents);
  bool Failed(const std::wstring& logLine);

  Platform& platform_;
  const std::wstring& dataFolder_;
  UpdateLog& log_;
};

}  // namespace tombal
