#include "steps/UndoStore.h"

#include "platform/CopyFileBytes.h"

namespace tombal {

namespace {

// Each backslash behind the data folder ends one folder of the store.
bool MakeStoreFolders(Platform& platform, UpdateLog& log, const std::wstring& dataFolder,
                      const std::wstring& undoCopyPath, UndoVariant variant) {
  for (std::size_t i = dataFolder.size(); i < undoCopyPath.size(); ++i) {
    if (undoCopyPath[i] != L'\\') continue;
    const std::wstring folder = undoCopyPath.substr(0, i);
    if (platform.PathExists(folder)) continue;
    const std::wstring logLine = L"Creating undo dir: " + folder + L"\r\n";
    if (variant == UndoVariant::ForWriting) {
      platform.MakeFolder(folder);
      log.WriteLog(logLine);
    } else {
      log.WriteLog(logLine);
      if (platform.MakeFolder(folder) != MakeFolderResult::Created) return false;
    }
  }
  return true;
}

}  // namespace

UndoCopyResult WriteUndoCopy(Platform& platform, UpdateLog& log, const std::wstring& dataFolder,
                             const StepPaths& paths, UndoVariant variant) {
  if (!MakeStoreFolders(platform, log, dataFolder, paths.undoCopyPath, variant)) return UndoCopyResult::FolderNotCreated;
  switch (CopyFileBytes(platform, paths.fullPath, paths.undoCopyPath)) {
    case CopySourceUnreadable: return UndoCopyResult::SourceUnreadable;
    case CopyTargetNotWritten: return UndoCopyResult::TargetNotWritten;
    default: break;
  }
  log.WriteLog(L"Undo file written: " + paths.undoCopyPath + L"\r\n");
  return UndoCopyResult::Written;
}

}  // namespace tombal
