#pragma once
#include <cstdint>

#include "app/WindowOperations.h"
#include "engine/InstallPaths.h"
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
  Platform& platform_;
  const InstallPaths& paths_;
  UpdateLog& log_;
  WindowOperations& window_;
};

}  // namespace tombal
