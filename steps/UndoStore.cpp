/*
 * Saves a file's current bytes into the undo store before a step changes it, creating each missing
 * store folder first. The ChangeRecorder is told before each folder is made, before the copy is
 * written, and once the copy is durable. A recorder refusal returns NotRecorded before that change
 * is made.
 */
#include "steps/UndoStore.h"

#include "platform/CopyFileBytes.h"

namespace tombal {

namespace {

// Each backslash behind the data folder ends one folder of the store.
UndoCopyResult MakeStoreFolders(Platform& platform, UpdateLog& log, ChangeRecorder& recorder,
                                const std::wstring& dataFolder, const std::wstring& undoCopyPath,
                                UndoVariant variant) {
  for (std::size_t i = dataFolder.size(); i < undoCopyPath.size(); ++i) {
    if (undoCopyPath[i] != L'\\') continue;
    const std::wstring folder = undoCopyPath.substr(0, i);
    if (platform.PathExists(folder)) continue;
    if (!recorder.UndoFolderWillBeMade(folder)) return UndoCopyResult::NotRecorded;
    const std::wstring logLine = L"Creating undo dir: " + folder + L"\r\n";
    if (variant == UndoVariant::ForWriting) {
      platform.MakeFolder(folder);
      log.WriteLog(logLine);
    } else {
      log.WriteLog(logLine);
      if (platform.MakeFolder(folder) != MakeFolderResult::Created) return UndoCopyResult::FolderNotCreated;
    }
    // A copy inside a folder that a power cut forgets would be lost with it.
    platform.SyncFolder(folder.substr(0, folder.find_last_of(L"\\/") + 1));
  }
  return UndoCopyResult::Written;
}

}  // namespace

UndoCopyResult WriteUndoCopy(Platform& platform, UpdateLog& log, ChangeRecorder& recorder,
                             const std::wstring& dataFolder, const StepPaths& paths, UndoVariant variant) {
  const UndoCopyResult folders = MakeStoreFolders(platform, log, recorder, dataFolder, paths.undoCopyPath, variant);
  if (folders != UndoCopyResult::Written) return folders;
  if (!recorder.UndoCopyWillBeWritten(paths.undoCopyPath)) return UndoCopyResult::NotRecorded;
  switch (CopyFileBytes(platform, paths.fullPath, paths.undoCopyPath)) {
    case CopySourceUnreadable: return UndoCopyResult::SourceUnreadable;
    case CopyTargetNotWritten: return UndoCopyResult::TargetNotWritten;
    // Any other copy result counts as a finished copy.
    default: break;
  }
  log.WriteLog(L"Undo file written: " + paths.undoCopyPath + L"\r\n");
  if (!recorder.UndoCopyIsDurable(paths.fullPath)) return UndoCopyResult::NotRecorded;
  return UndoCopyResult::Written;
}

}  // namespace tombal
