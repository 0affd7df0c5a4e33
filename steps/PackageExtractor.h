#pragma once
#include <string>

#include "log/UpdateLog.h"
#include "platform/Platform.h"

namespace tombal {

enum ExtractResult { ExtractOk = 0, ExtractEntryUnreadable = 1, ExtractTargetNotWritten = 2 };

// Makes "file:...#zip:..." locations readable; called once before extracting.
void RegisterArchiveHandler();

// Copies one named entry of a ZIP package into targetPath, retrying while the
// package or the target is not accessible.
int ExtractFromPackage(Platform& platform, UpdateLog& log, const std::wstring& packagePath,
                       const std::wstring& entryName, const std::wstring& targetPath);

}  // namespace tombal
