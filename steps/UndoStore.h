#pragma once
#include <string>

#include "log/UpdateLog.h"
#include "platform/Platform.h"
#include "steps/ChangeRecorder.h"
#include "steps/StepPaths.h"

namespace tombal {

// Writing a file tolerates a store folder that cannot be created (the copy
// then fails); deleting a file stops at once.
enum class UndoVariant { ForWriting, ForDeleting };

enum class UndoCopyResult { Written, FolderNotCreated, SourceUnreadable, TargetNotWritten, NotRecorded };

// Saves the step's file as it is now at its undo copy path, creating the
// store's folders below the data folder as needed. The recorder learns of
// every folder and of the copy before they are made, and of the copy once it
// is durable; NotRecorded when it could not keep a record.
UndoCopyResult WriteUndoCopy(Platform& platform, UpdateLog& log, ChangeRecorder& recorder,
                             const std::wstring& dataFolder, const StepPaths& paths, UndoVariant variant);

}  // namespace tombal
