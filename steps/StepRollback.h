#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ui/MessageCatalogue.h"
#include "ui/WindowOperations.h"
#include "steps/InstallPaths.h"
#include "formats/UpdateScript.h"
#include "log/UpdateLog.h"
#include "platform/Platform.h"

namespace tombal {

// Undoes one carried-out step from the undo store; best effort, always 0.
class StepRollback {
 public:
  StepRollback(Platform& platform, const InstallPaths& paths, UpdateLog& log, WindowOperations& window)
      : platform_(platform), paths_(paths), log_(log), window_(window) {}
  int UndoStep(const UpdateStep& step, std::int32_t version);

 private:
  // Each undo procedure either stops the step without the closing log line
  // (false) or lets it end normally (true).
  bool UndoFileWrite(const std::wstring& target, const std::wstring& undoCopy, bool deleteWithoutCopy);
  bool UndoFileRemoval(const std::wstring& target, const std::wstring& undoCopy);
  bool UndoFolderCreation(const std::wstring& target);
  bool UndoFolderRemoval(const std::wstring& target);
  // The result of restoring the undo copy over the target; nullopt when there is no copy.
  std::optional<bool> RestoreUndoCopy(const std::wstring& target, const std::wstring& undoCopy);
  void ShowFailure(MessageKey windowText);

  Platform& platform_;
  const InstallPaths& paths_;
  UpdateLog& log_;
  WindowOperations& window_;
};

}  // namespace tombal
