#pragma once
#include <string>

#include "log/UpdateLog.h"
#include "platform/Platform.h"
#include "steps/StepPaths.h"

namespace tombal {

// Writing a file tolerates a store folder that cannot be created (the copy
// then fails); deleting a file stops at once.
enum class UndoVariant { ForWriting, ForDeleting };

enum class UndoCopyResult { Written, FolderNotCreated, SourceUnreadable, TargetNotWritten };

// Saves the step's file as it is now at its undo copy path, creating the
// store's folders below the data folder as needed.
UndoCopyResult WriteUndoCopy(Platform& platform, UpdateLog& log, const std::wstring& dataFolder,
                             const StepPaths& paths, UndoVariant variant);

}  // namespace tombal
