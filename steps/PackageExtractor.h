#pragma once
#include <string>

#include "log/UpdateLog.h"
#include "platform/Platform.h"

namespace tombal {

enum ExtractResult { ExtractOk = 0, ExtractEntryUnreadable = 1, ExtractTargetNotWritten = 2 };

// Copies one named entry of a ZIP package into targetPath, retrying while the
// package or the target is not accessible. The entry name may use backslashes
// and matches exactly, letter case included (see PackageEntryName). ExtractTargetNotWritten also
// covers entry data found damaged during the copy and a disk that fills up:
// the target is replaced only by a complete, intact copy. The target gets the
// Unix permission bits of an entry that is a regular file (without set-id
// bits and write permission for group and others), else those of the file it
// replaces, else 0644.
int ExtractFromPackage(Platform& platform, UpdateLog& log, const std::wstring& packagePath,
                       const std::wstring& entryName, const std::wstring& targetPath);

}  // namespace tombal
