#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/WindowOperations.h"
#include "steps/InstallPaths.h"
#include "formats/UpdateScript.h"
#include "log/UpdateLog.h"
#include "platform/Platform.h"
#include "steps/ChangeRecorder.h"
#include "steps/StepPaths.h"

namespace tombal {

enum StepResult { StepOk = 0, StepFailedAfterWrite = 1, StepRestartWanted = 3, StepFailedUnchanged = -1 };

// True when the file can be opened for reading; folders count as missing.
bool FileExists(Platform& platform, const std::wstring& path);

// Carries out one step of an update script, keeping undo copies.
class StepExecutor {
 public:
  StepExecutor(Platform& platform, const InstallPaths& paths, UpdateLog& log, WindowOperations& window)
      : platform_(platform), paths_(paths), log_(log), window_(window) {}
  int ExecuteStep(const UpdateStep& step, const std::wstring& packagePath, std::int32_t version);
  // Where each change is recorded before it is made; none by default.
  void RecordChangesIn(ChangeRecorder& recorder) { recorder_ = &recorder; }

 private:
  // An action either ends the step with a result at once, or (nullopt) goes on
  // to the common end.
  using EarlyResult = std::optional<int>;

  EarlyResult CarryOut(const UpdateStep& step, const std::wstring& packagePath, std::int32_t version);
  EarlyResult RunProgram(const StepPaths& paths);
  EarlyResult WriteFile(const StepPaths& paths, const std::wstring& packagePath);
  EarlyResult DeleteFile(const StepPaths& paths);
  EarlyResult CreateFolder(const StepPaths& paths);
  EarlyResult DeleteFolder(const StepPaths& paths);
  EarlyResult RemoveWithRetries(const std::function<bool()>& remove, const wchar_t* retryLine,
                                const wchar_t* giveUpLine, const wchar_t* doneLine);

  Platform& platform_;
  const InstallPaths& paths_;
  UpdateLog& log_;
  WindowOperations& window_;
  ChangeRecorder noRecorder_;
  ChangeRecorder* recorder_ = &noRecorder_;
};

}  // namespace tombal
